// The installer's DSP flash programming against the simulated unit, in virtual time: what
// the module's flash holds afterwards, what was sent, and a power cut in a block write.
#include "controllers/ControllerFixture.h"
#include "processors/DspFlash.h"
#include "processors/DspModule.h"
#include "sim/DspFlash.h"

namespace {
const char kWriteStart[] = "4c40002000048000500400000\n";
const char kEraseStart[] = "4c40002000048000400400000\n";
const char kWriteParameters[] = "5c50003000101000000";

class CDspExtFlashSimTest : public CBenchUnitTest {
protected:
    // As a run finds it: the unit answers in its application.
    void StartFound(const std::string& strScenario, const std::string& strFaults = "")
    {
        StartScenario(strScenario, strFaults);
        ASSERT_EQ(m_pPort->FindVOV(&m_strStatus), 1) << m_strStatus;
    }
    int Program(int nImage) { return m_pPort->ProgramDSPExtFlash(nImage, nImage, &m_strStatus, &m_progress); }
    // Both images as a run programs them: the first failure ends it.
    int ProgramBoth() { return Program(0) && Program(1) ? 1 : 0; }
    // Installer writes of a DSP host command to core 0, as the unit's debug interpreter takes it.
    size_t Sent(const std::string& strCommand) const { return WritesStartingWith("ds" + strCommand); }
};

// A power cut a while after the nth time (from 0) the installer sent a command.
struct CPowerCutCase {
    const char* m_pszName;
    const char* m_pszAt;
    size_t m_nAt;
    uint64_t m_nAfterMs;
    const char* m_pszStatus;
};

const char kSentWriteStart[] = "ds4c40002000048000500400000\n";
// Core 0's code: 4 attempts at the older probe words, then 41 blocks; core 1's: the probe
// words once, then 9 blocks. A block's write takes 61 ms.
const CPowerCutCase kPowerCutCases[] = {
    {"InTheErase", "ds4c40002000048000400400000\n", 0, 700, "DSP FLASH failed to erase...Installation failed"},
    {"InTheTenthBlockOfCore0", kSentWriteStart, 4 + 9, 30,
     "DSP FLASH write failure at address 0x214800...Installation failed"},
    {"InTheThirdBlockOfCore1", kSentWriteStart, 4 + 41 + 1 + 2, 30,
     "DSP FLASH write failure at address 0x261000...Installation failed"},
};

class CDspPowerCutSimTest : public CDspExtFlashSimTest, public ::testing::WithParamInterface<CPowerCutCase> {};

// The unit falls silent from the first time the installer sends a command, for long enough
// that every repetition and poll goes unanswered.
struct CSilenceCase {
    const char* m_pszName;
    const char* m_pszFrom;
    uint64_t m_nLengthMs;
    const char* m_pszStatus;
};

const CSilenceCase kSilenceCases[] = {
    {"ResetUnanswered", "dst\n", 10000, "DSP cores failed to reset...Installation failed"},
    {"EraseNeverDone", "ds3c50001000100000000\n", 2000000, "DSP FLASH failed to erase...Installation failed"},
};

class CDspSilenceSimTest : public CDspExtFlashSimTest, public ::testing::WithParamInterface<CSilenceCase> {};
}  // namespace

TEST_F(CDspExtFlashSimTest, AnOutdatedModuleIsErasedOnceAndTakesBothImages)
{
    StartFound("outdated");
    ASSERT_EQ(Program(0), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, "DSP FLASH code programmed");
    EXPECT_EQ(Sent(kEraseStart), 1u);
    // The older boot table never reads blank: every attempt at the probe words failed.
    EXPECT_EQ(Sent(std::string(kWriteParameters) + "200000000004"), 4u);
    EXPECT_FALSE(m_pPort->IsPortOpen());
    EXPECT_FALSE(m_progress.m_bShown);
    EXPECT_EQ(m_progress.m_nLastPos, 83840 / DSP_BLOCK_WORDS + 1);
    EXPECT_EQ(m_pPort->m_bNoWaitReads, 0);
    EXPECT_EQ(Oracle("dsp-flash"), "differs");  // core 1's code is still to come

    ASSERT_EQ(Program(1), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, "DSP FLASH code programmed");
    EXPECT_EQ(Sent(kEraseStart), 1u);
    EXPECT_EQ(Oracle("dsp-flash"), "ok");
    EXPECT_EQ(DspFlashWord(Memories(), DSP_PROBE_ADDRESS), DSP_BLANK);
}

TEST_F(CDspExtFlashSimTest, ACurrentModuleIsLeftAsItIs)
{
    StartFound("current");
    const std::vector<BYTE> abBefore = Memories().Bytes(UM_DSP_FLASH);
    for (int nImage = 0; nImage < DSP_IMAGE_COUNT; ++nImage) {
        ASSERT_EQ(Program(nImage), 1) << m_strStatus;
        EXPECT_EQ(m_strStatus, "DSP FLASH code already programmed");
    }
    EXPECT_EQ(Sent(kEraseStart), 0u);
    // Only the probe's blank words, once per image: no block of code.
    EXPECT_EQ(Sent(kWriteParameters), 2u);
    EXPECT_EQ(Sent(std::string(kWriteParameters) + "200000000004"), 2u);
    EXPECT_TRUE(Memories().Bytes(UM_DSP_FLASH) == abBefore);
}

TEST_F(CDspExtFlashSimTest, AModuleWithOneDspIsRefused)
{
    StartFound("dsp56367");
    EXPECT_EQ(Program(0), 0);
    EXPECT_EQ(m_strStatus, "Error: This is not a dual DSP56720 board");
    EXPECT_EQ(Sent(kWriteParameters), 0u);
    EXPECT_FALSE(m_pPort->IsPortOpen());
}

TEST_F(CDspExtFlashSimTest, AnImageThatDoesNotExistWritesNothing)
{
    StartFound("current");
    EXPECT_EQ(m_pPort->ProgramDSPExtFlash(DSP_IMAGE_COUNT, 0, &m_strStatus, &m_progress), 0);
    EXPECT_EQ(m_strStatus, "DSP FLASH image 2 unknown...Installation failed");
    EXPECT_EQ(Sent(kWriteParameters), 0u);
}

TEST_F(CDspExtFlashSimTest, AUnitInItsLoaderIsNotProgrammed)
{
    StartScenario("blank-motherboard");
    EXPECT_EQ(m_pPort->FindVOV(&m_strStatus), 1) << m_strStatus;
    ASSERT_EQ(m_pPort->m_nPortState, PORT_STATE_LOADER);
    EXPECT_EQ(m_pPort->ProgramDSPExtFlash(0, 0, &m_strStatus, &m_progress), 0);
    EXPECT_EQ(m_strStatus, "Cannot connect to Ziduruzer T2v DSP not programmed");
}

// The unit comes back in its application with the DSP's supply off; the run that was cut
// fails, and the next one finds the flash as the cut left it.
TEST_P(CDspPowerCutSimTest, FailsAndARerunMendsTheFlash)
{
    const CPowerCutCase& c = GetParam();
    StartFound("outdated");
    ASSERT_EQ(ProgramBoth(), 1) << m_strStatus;
    const std::vector<uint64_t> anSentMs = WriteTimesStartingWith(c.m_pszAt);
    ASSERT_GT(anSentMs.size(), c.m_nAt);

    StartFound("outdated", "powerloss=" + std::to_string(anSentMs[c.m_nAt] + c.m_nAfterMs));
    EXPECT_EQ(ProgramBoth(), 0);
    EXPECT_EQ(m_strStatus, c.m_pszStatus);
    EXPECT_EQ(Oracle("dsp-flash"), "differs");

    const CUnitMemories cut = Memories();
    StartWith(cut);
    ASSERT_EQ(m_pPort->FindVOV(&m_strStatus), 1) << m_strStatus;
    ASSERT_EQ(ProgramBoth(), 1) << m_strStatus;
    EXPECT_EQ(Oracle("dsp-flash"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Cases, CDspPowerCutSimTest, ::testing::ValuesIn(kPowerCutCases),
                         [](const auto& testCase) { return std::string(testCase.param.m_pszName); });

TEST_P(CDspSilenceSimTest, AStepLeftUnansweredFailsBeforeAnyCodeIsWritten)
{
    const CSilenceCase& c = GetParam();
    StartFound("outdated");
    ASSERT_EQ(Program(0), 1) << m_strStatus;
    const std::vector<uint64_t> anFromMs = WriteTimesStartingWith(c.m_pszFrom);
    ASSERT_FALSE(anFromMs.empty());

    StartFound("outdated", "silence=" + std::to_string(anFromMs[0]) + "+" + std::to_string(c.m_nLengthMs));
    EXPECT_EQ(Program(0), 0);
    EXPECT_EQ(m_strStatus, c.m_pszStatus);
    EXPECT_EQ(Sent(std::string(kWriteParameters) + "210000"), 0u);
    EXPECT_FALSE(m_pPort->IsPortOpen());
}

INSTANTIATE_TEST_SUITE_P(Cases, CDspSilenceSimTest, ::testing::ValuesIn(kSilenceCases),
                         [](const auto& testCase) { return std::string(testCase.param.m_pszName); });
