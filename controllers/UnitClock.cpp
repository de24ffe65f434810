// The unit's weekday and time of day, from the computer's local time.
#include <cstring>
#include <ctime>

#include "link/SerialPort.h"

namespace {
constexpr UINT kFormatTimeoutMs = 4000;
constexpr int kFormatReplySize = 5;
constexpr int kFormatRetries = 3;
constexpr UINT kSetTimeoutMs = 500;
constexpr int kDayCommandLength = 5;
constexpr char k24HourFormat = '1';  // fourth character of the "STF?" reply

// Sunday 1 .. Saturday 7; 0 when the local time gave no weekday.
int UnitWeekday(const std::tm& local)
{
    return local.tm_wday >= 0 && local.tm_wday <= 6 ? local.tm_wday + 1 : 0;
}
}  // namespace

int CSerialPort::SetClock()
{
    char szFormat[kFormatReplySize + 1] = {};
    if (!WriteToVOVAndWaitFor("STF?\n", 5, kFormatTimeoutMs, szFormat, kFormatReplySize, 0, kFormatRetries) ||
        std::strstr(szFormat, "STF") == nullptr)
        return 0;
    const std::tm local = m_pPlatform->m_pClock->LocalTime();
    char szCommand[COMMAND_BUFFER_SIZE];
    FormatCommand(szCommand, "STD%d\n", UnitWeekday(local));
    if (!WriteToVOVAndWait(szCommand, kDayCommandLength, kSetTimeoutMs))
        return 0;
    const char* pszTimeFormat = szFormat[3] == k24HourFormat ? "STC%H:%M\n" : "STC%I:%M%p\n";
    const size_t nLength = std::strftime(szCommand, sizeof szCommand, pszTimeFormat, &local);
    return WriteToVOVAndWait(szCommand, int(nLength), kSetTimeoutMs);
}
