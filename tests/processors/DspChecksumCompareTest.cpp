// A DSP checksum reply read against the image's words, on a scripted unit.
#include <gtest/gtest.h>

#include <cstdio>

#include "DspScriptedFixture.h"
#include "processors/DspFlash.h"
#include "processors/DspModule.h"

namespace {
// The image words whose checksum the unit must report.
const uint32_t kWords[] = {0x0000FF, 0xABCDEF};
// The reply rule is keyed on this exact command, so it must equal what CompareDSPChecksum sends
// for these arguments.
const std::string kCommand = "dsz0010000000021\n";

struct CReplyCase {
    const char* m_pszName;
    const char* m_pszReply;  // %08x takes the right checksum; null: no reply
    int m_nResult;
};

// The reply must start with the checksum as exactly eight hex digits in either case. Blank lines
// before it and text after it are allowed, but a ninth digit makes it another number.
const CReplyCase kReplyCases[] = {
    {"RightValue", "%08x\n", 1},
    {"RightValueWithTextAfterIt", "%08x ok\n", 1},
    {"UpperCaseDigits", "%08X\n", 1},
    {"AfterBlankLines", "\n\n%08x\n", 1},
    {"OtherValue", "12345678\n", 0},
    {"NoNumber", "Invalid Command\n", 0},
    {"NineDigits", "1%08x\n", 0},
    {"NoReply", nullptr, 0},
};

class CDspChecksumReplyTest : public CDspHostTest, public ::testing::WithParamInterface<CReplyCase> {};

struct CHexCase {
    const char* m_pszReply;
    bool m_bNumber;
    uint32_t m_dwValue;
};

// Leading spaces and tabs are skipped. A sign, an empty string or a value wider than 32 bits is
// not a number.
const CHexCase kHexCases[] = {
    {"ffffffff\n", true, 0xFFFFFFFF}, {" 2a rest", true, 0x2A},    {"1ffffffff", false, 0},
    {"-1\n", false, 0},               {"", false, 0},              {"\tABC", true, 0xABC},
};

class CLeadingHexTest : public ::testing::TestWithParam<CHexCase> {};
}  // namespace

TEST_P(CDspChecksumReplyTest, MatchesOnTheNumberAtTheStart)
{
    const CReplyCase& c = GetParam();
    if (c.m_pszReply != nullptr) {
        char szReply[64];
        // %08x is filled with the checksum of the two words.
        std::snprintf(szReply, sizeof szReply, c.m_pszReply, unsigned(DspWordsChecksum(kWords, 2)));
        Rule("debug", kAnyBaud, kCommand, szReply);
    }
    // In the NoReply case no rule exists, so the command goes unanswered and the compare returns
    // 0.
    EXPECT_EQ(m_port.CompareDSPChecksum(0, DSP_X_SPACE, DSP_STAGING_ADDRESS, 2, kWords), c.m_nResult);
    EXPECT_GE(Count(kCommand), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CDspChecksumReplyTest, ::testing::ValuesIn(kReplyCases),
                         [](const auto& testCase) { return std::string(testCase.param.m_pszName); });

TEST_P(CLeadingHexTest, ReadsUpToThirtyTwoBitsAfterBlanks)
{
    uint32_t dwValue = 0xDEAD;
    EXPECT_EQ(LeadingHexNumber(GetParam().m_pszReply, &dwValue), GetParam().m_bNumber);
    // A failed read leaves the output untouched, so it must still hold 0xDEAD.
    EXPECT_EQ(dwValue, GetParam().m_bNumber ? GetParam().m_dwValue : 0xDEAD);
}

INSTANTIATE_TEST_SUITE_P(Replies, CLeadingHexTest, ::testing::ValuesIn(kHexCases));
