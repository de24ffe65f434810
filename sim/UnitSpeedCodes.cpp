/*
 * Turns one-digit speed codes into baud rates by indexing a table with the digit, and acknowledges
 * a speed change.
 */
#include "sim/UnitSpeedCodes.h"

#include "sim/Unit.h"

namespace {
constexpr DWORD g_adwSpeedOfCode[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
}  // namespace

bool UnitSpeedOfCode(const std::string& strCode, DWORD* pdwBaud)
{
    // "3" gives 9600; "8" and "12" are refused.
    if (strCode.size() != 1 || strCode[0] < '0' || size_t(strCode[0] - '0') >= std::size(g_adwSpeedOfCode))
        return false;
    *pdwBaud = g_adwSpeedOfCode[strCode[0] - '0'];
    return true;
}

bool AcknowledgeSpeedChange(CUnit& unit, const std::string& strCode)
{
    DWORD dwBaud = 0;
    if (!UnitSpeedOfCode(strCode, &dwBaud))
        return false;
    unit.Answer("\n", [&unit, dwBaud] { unit.SetSpeed(dwBaud); });
    return true;
}
