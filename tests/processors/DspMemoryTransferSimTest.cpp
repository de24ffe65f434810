// DSP memory filled and compared through the simulated unit's debug interpreter: the fill
// runs a range is cut into and the checksum ranges a comparison makes.
#include <string>
#include <vector>

#include "controllers/ControllerFixture.h"
#include "processors/DspFlash.h"
#include "sim/DspFlash.h"

namespace {
class CDspMemorySimTest : public CBenchUnitTest {
protected:
    // The unit powered up and in its debug interpreter, as the flash programming has it.
    void StartPoweredUp()
    {
        StartScenario("current");
        ASSERT_EQ(m_pPort->FindVOV(&m_strStatus), 1) << m_strStatus;
        ASSERT_EQ(m_pPort->PowerUpUnit(1), 1);
        ASSERT_EQ(m_pPort->m_nPortState, PORT_STATE_DEBUG);
    }
    // Writes that begin with one of the heads.
    size_t SentStartingWith(const std::vector<std::string>& astrHeads) const
    {
        size_t n = 0;
        for (const std::string& strHead : astrHeads)
            n += WritesStartingWith(strHead);
        return n;
    }
};

// Fill commands to core 0 of X memory, by their count digit.
std::vector<std::string> FillHeads()
{
    std::vector<std::string> astr;
    for (const char* p = "3456789abcdef"; *p != '\0'; ++p)
        astr.push_back(std::string("ds") + *p + "c5");
    return astr;
}

struct CFillCase {
    const char* m_pszName;
    int m_nWords;
    std::vector<std::string> m_astrRuns;  // each fill's count digit, operation and address
};

const CFillCase kFillCases[] = {
    {"TwentySevenWords", 27, {"dsfc5000d001000", "dsfc5000d00100d", "ds3c5000100101a"}},
    {"FourteenWords", 14, {"dsfc5000d001000", "ds3c5000100100d"}},
    {"ThirteenWords", 13, {"dsfc5000d001000"}},
    {"OneWord", 1, {"ds3c50001001000"}},
    {"NoWords", 0, {}},
};

class CDspFillSimTest : public CDspMemorySimTest, public ::testing::WithParamInterface<CFillCase> {};

struct CVerifyCase {
    const char* m_pszName;
    int m_nWords;
    int m_nChanged;  // the word of the data that differs from the flash; -1 none
    int m_nResult;
    std::vector<std::string> m_astrRuns;  // the checksum commands sent
};

const char kFirstRun[] = "dsz21000000ffff1\n";
const char kSecondRun[] = "dsz21ffff0011711\n";  // 4465 words
const CVerifyCase kVerifyCases[] = {
    {"TwoRuns", 70000, -1, 1, {kFirstRun, kSecondRun}},
    {"MismatchInTheFirstRunEndsIt", 70000, 100, 0, {kFirstRun}},
    {"MismatchInTheSecondRun", 70000, 69999, 0, {kFirstRun, kSecondRun}},
    {"OneWholeRun", 65535, -1, 1, {kFirstRun}},
    {"NoWords", 0, -1, 1, {}},
};

class CDspVerifySimTest : public CDspMemorySimTest, public ::testing::WithParamInterface<CVerifyCase> {};
}  // namespace

TEST_P(CDspFillSimTest, SendsRunsOfThirteenWordsAtMostAndTheRamHoldsThem)
{
    const CFillCase& c = GetParam();
    StartPoweredUp();
    std::vector<uint32_t> adwWords;
    for (int i = 0; i < c.m_nWords; ++i)
        adwWords.push_back(0x0A0000u + uint32_t(i) * 0x111u);
    ASSERT_EQ(m_pPort->FillDSPFlashBuffer(0, DSP_X_SPACE, DSP_STAGING_ADDRESS, c.m_nWords, adwWords.data()), 1);
    for (const std::string& strRun : c.m_astrRuns)
        EXPECT_EQ(WritesStartingWith(strRun), 1u) << strRun;
    EXPECT_EQ(SentStartingWith(FillHeads()), c.m_astrRuns.size());
    EXPECT_EQ(m_pPort->VerifyDSPMemory(0, DSP_X_SPACE, DSP_STAGING_ADDRESS, c.m_nWords, adwWords.data()), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CDspFillSimTest, ::testing::ValuesIn(kFillCases),
                         [](const auto& testCase) { return std::string(testCase.param.m_pszName); });

TEST_P(CDspVerifySimTest, ComparesInRunsOfAtMost65535Words)
{
    const CVerifyCase& c = GetParam();
    StartPoweredUp();
    std::vector<uint32_t> adwWords = DspImageWords(SF_RELEASE_309, 0);
    if (c.m_nChanged >= 0)
        adwWords[size_t(c.m_nChanged)] ^= 1;
    EXPECT_EQ(m_pPort->VerifyDSPMemory(0, DSP_X_SPACE, DSP_CODE_START[0], c.m_nWords, adwWords.data()), c.m_nResult);
    for (const std::string& strRun : c.m_astrRuns)
        EXPECT_EQ(WritesStartingWith(strRun), 1u) << strRun;
    EXPECT_EQ(WritesStartingWith("dsz"), c.m_astrRuns.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, CDspVerifySimTest, ::testing::ValuesIn(kVerifyCases),
                         [](const auto& testCase) { return std::string(testCase.param.m_pszName); });
