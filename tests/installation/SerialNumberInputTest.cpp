/*
 * Checks ParseSerialNumber against a table. Each text is parsed once, and the test compares the
 * success flag, the number written and the refusal message with the table row. Text that is not a
 * whole decimal integer gets one message, and an integer outside 1 to 99999999 gets the other.
 */
#include <gtest/gtest.h>

#include "installation/SerialNumberInput.h"

namespace {
struct CInputCase {
    const char* m_pszText;
    long m_nAccepted;        // 0: refused
    const char* m_pszRefusal;
};

const char NOT_AN_INTEGER[] = "Please enter an integer.";
const char OUT_OF_RANGE[] = "Please enter an integer between 1 and 99999999.";

class SerialNumberInput : public ::testing::TestWithParam<CInputCase> {};

const CInputCase g_aCases[] = {
    {"1", 1, ""},
    {"99999999", 99999999, ""},
    {"+42", 42, ""},
    {"\t 000123 \n", 123, ""},
    {"0", 0, OUT_OF_RANGE},
    {"100000000", 0, OUT_OF_RANGE},
    {"-1", 0, OUT_OF_RANGE},
    {"-0", 0, OUT_OF_RANGE},
    {"18446744073709551617", 0, OUT_OF_RANGE},
    {"", 0, NOT_AN_INTEGER},
    {"  ", 0, NOT_AN_INTEGER},
    {"+", 0, NOT_AN_INTEGER},
    {"1e5", 0, NOT_AN_INTEGER},
    {"12 34", 0, NOT_AN_INTEGER},
    {"0x10", 0, NOT_AN_INTEGER},
    {"--5", 0, NOT_AN_INTEGER},
};
}  // namespace

TEST_P(SerialNumberInput, IntegersFrom1To99999999)
{
    const CInputCase& test = GetParam();
    // -7 is outside the accepted range, so finding it unchanged after a refusal shows that no
    // number was written; an accepted row must overwrite it.
    long nSerialNumber = -7;
    std::string strRefusal;
    EXPECT_EQ(test.m_nAccepted != 0, ParseSerialNumber(test.m_pszText, &nSerialNumber, &strRefusal));
    EXPECT_EQ(test.m_nAccepted != 0 ? test.m_nAccepted : -7, nSerialNumber);
    EXPECT_EQ(test.m_pszRefusal, strRefusal);
}

INSTANTIATE_TEST_SUITE_P(Texts, SerialNumberInput, ::testing::ValuesIn(g_aCases));
