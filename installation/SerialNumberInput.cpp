/*
 * Turns what a user typed into a serial number or a refusal message. ParseInteger trims blanks,
 * takes one optional sign and then accepts only decimal digits; ParseSerialNumber applies the 1 to
 * 99999999 range afterwards, so "-5" counts as an integer but is refused by the range.
 */
#include "installation/SerialNumberInput.h"

#include <cctype>

const char g_szSerialNumberRequest[] =
    "Please confirm the serial number of your Vivora product from the rear panel lable near the power "
    "switch ";

namespace {
bool IsBlank(char ch)
{
    // The cast keeps characters above 127 out of the negative values the <cctype> functions do not
    // accept.
    return std::isspace(static_cast<unsigned char>(ch)) != 0;
}

bool IsDigit(char ch)
{
    return std::isdigit(static_cast<unsigned char>(ch)) != 0;
}

// Digits past what a long holds still make an integer: the value saturates, so the range
// check refuses it rather than the integer check.
bool ParseInteger(const std::string& strText, long long* pnValue)
{
    size_t nFirst = 0;
    size_t nEnd = strText.size();
    while (nFirst < nEnd && IsBlank(strText[nFirst]))
        ++nFirst;
    while (nEnd > nFirst && IsBlank(strText[nEnd - 1]))
        --nEnd;
    // The sign is noted before it is skipped, so a lone "-" or "+" still ends as empty at the next
    // check.
    const bool bNegative = nFirst < nEnd && strText[nFirst] == '-';
    if (nFirst < nEnd && (strText[nFirst] == '-' || strText[nFirst] == '+'))
        ++nFirst;
    if (nFirst == nEnd)
        return false;
    // The value stops growing once it reaches this bound, far above the range and far below
    // overflow: twenty nines stop at 9999999999999.
    constexpr long long SATURATED = 1000000000000LL;
    long long nValue = 0;
    for (size_t i = nFirst; i < nEnd; ++i) {
        if (!IsDigit(strText[i]))
            return false;
        if (nValue < SATURATED)
            nValue = nValue * 10 + (strText[i] - '0');
    }
    *pnValue = bNegative ? -nValue : nValue;
    return true;
}
}  // namespace

bool ParseSerialNumber(const std::string& strText, long* pnSerialNumber, std::string* pstrRefusal)
{
    long long nValue = 0;
    if (!ParseInteger(strText, &nValue)) {
        *pstrRefusal = "Please enter an integer.";
        return false;
    }
    if (nValue < MIN_SERIAL_NUMBER || nValue > MAX_SERIAL_NUMBER) {
        *pstrRefusal = "Please enter an integer between " + std::to_string(MIN_SERIAL_NUMBER) + " and " +
                       std::to_string(MAX_SERIAL_NUMBER) + ".";
        return false;
    }
    *pnSerialNumber = static_cast<long>(nValue);
    return true;
}
