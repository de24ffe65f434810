/*
 * Implements two clocks. The system clock reads steady_clock milliseconds, sleeps the thread, and
 * converts the current time to local time. The virtual clock keeps an atomic nanosecond counter
 * that moves only forward, and it derives its local time from the starting tm plus whole elapsed
 * seconds.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

uint64_t CSystemClock::NowMs()
{
    using namespace std::chrono;
    // The steady clock's epoch is unspecified, so only differences between readings are
    // meaningful.
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CSystemClock::Sleep(DWORD nMilliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}

std::tm CSystemClock::LocalTime()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

CVirtualClock::CVirtualClock(std::tm localTimeAtZero) : m_localTimeAtZero(localTimeAtZero) {}

void CVirtualClock::AdvanceTo(uint64_t nNs)
{
    uint64_t now = m_nNowNs.load();
    // A target at or below the current time leaves the clock unchanged. A failed exchange reloads
    // now, so a larger concurrent advance also ends the loop.
    while (nNs > now && !m_nNowNs.compare_exchange_weak(now, nNs)) {
    }
}

std::tm CVirtualClock::DefaultLocalTime()
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    std::time_t normalised = timegm(&t);
    gmtime_r(&normalised, &t);  // fills in the weekday and day of the year
    return t;
}

std::tm CVirtualClock::LocalTime()
{
    std::tm t = m_localTimeAtZero;
    // The starting tm is treated as UTC and read back with gmtime_r, so the process time zone
    // plays no part. Elapsed time is truncated: 1999 ms adds 1 s.
    std::time_t base = timegm(&t) + std::time_t(NowMs() / 1000u);
    std::tm local{};
    gmtime_r(&base, &local);
    return local;
}
