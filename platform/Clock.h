#pragma once
// Wall-clock milliseconds, sleeping and the computer's local time; a system clock for real
// use and a virtual one (advanced only by sleeping or by a simulated device) for tests.
#include <atomic>
#include <cstdint>
#include <ctime>

#include "platform/Types.h"

class CClock {
public:
    virtual ~CClock() = default;
    virtual uint64_t NowMs() = 0;
    virtual void Sleep(DWORD nMilliseconds) = 0;
    virtual std::tm LocalTime() = 0;
};

class CSystemClock : public CClock {
public:
    uint64_t NowMs() override;
    void Sleep(DWORD nMilliseconds) override;
    std::tm LocalTime() override;
};

// Time in nanoseconds so that byte times at 115200 bit/s (95.5 us) add up without drift.
class CVirtualClock : public CClock {
public:
    explicit CVirtualClock(std::tm localTimeAtZero = DefaultLocalTime());
    uint64_t NowMs() override { return m_nNowNs.load() / 1000000u; }
    uint64_t NowNs() const { return m_nNowNs.load(); }
    void Sleep(DWORD nMilliseconds) override { AdvanceBy(uint64_t(nMilliseconds) * 1000000u); }
    std::tm LocalTime() override;
    void AdvanceBy(uint64_t nNs) { m_nNowNs += nNs; }
    void AdvanceTo(uint64_t nNs);  // never moves backwards
    static std::tm DefaultLocalTime();

private:
    std::atomic<uint64_t> m_nNowNs{0};
    std::tm m_localTimeAtZero;
};
