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
    // Installer writes of a DSP host command to core 0, as the unit's debug interpreter takes it.
    size_t Sent(const std::string& strCommand) const { return WritesStartingWith("ds" + strCommand); }
};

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

// The cut comes in the middle of the tenth block's write; the unit comes back in its
// application with the DSP's supply off.
TEST_F(CDspExtFlashSimTest, APowerCutInABlockWriteFailsAndARerunMendsTheFlash)
{
    StartFound("outdated");
    ASSERT_EQ(Program(0), 1) << m_strStatus;
    const size_t nProbeWrites = 4;  // the older boot table never reads blank
    const std::vector<uint64_t> anWritesMs = WriteTimesMs("ds" + std::string(kWriteStart));
    ASSERT_GT(anWritesMs.size(), nProbeWrites + 10);
    const uint64_t nCutMs = anWritesMs[nProbeWrites + 9] + 30;

    StartFound("outdated", "powerloss=" + std::to_string(nCutMs));
    EXPECT_EQ(Program(0), 0);
    EXPECT_NE(m_strStatus.find("...Installation failed"), std::string::npos) << m_strStatus;
    EXPECT_EQ(Oracle("dsp-flash"), "differs");
    const std::vector<uint32_t> adwImage = DspImageWords(SF_RELEASE_309, 0);
    const uint32_t dwBlock = DSP_CODE_START[0] + 9 * DSP_BLOCK_WORDS;
    EXPECT_EQ(DspFlashWord(Memories(), dwBlock), adwImage[9 * DSP_BLOCK_WORDS]);
    EXPECT_EQ(DspFlashWord(Memories(), dwBlock + DSP_BLOCK_WORDS - 1), DSP_BLANK);

    const CUnitMemories cut = Memories();
    StartWith(cut);
    ASSERT_EQ(m_pPort->FindVOV(&m_strStatus), 1) << m_strStatus;
    ASSERT_EQ(Program(0), 1) << m_strStatus;
    ASSERT_EQ(Program(1), 1) << m_strStatus;
    EXPECT_EQ(Oracle("dsp-flash"), "ok");
}

TEST_P(CDspSilenceSimTest, AStepLeftUnansweredFailsBeforeAnyCodeIsWritten)
{
    const CSilenceCase& c = GetParam();
    StartFound("outdated");
    ASSERT_EQ(Program(0), 1) << m_strStatus;
    const std::vector<uint64_t> anFromMs = WriteTimesMs(c.m_pszFrom);
    ASSERT_FALSE(anFromMs.empty());

    StartFound("outdated", "silence=" + std::to_string(anFromMs[0]) + "+" + std::to_string(c.m_nLengthMs));
    EXPECT_EQ(Program(0), 0);
    EXPECT_EQ(m_strStatus, c.m_pszStatus);
    EXPECT_EQ(Sent(std::string(kWriteParameters) + "210000"), 0u);
    EXPECT_FALSE(m_pPort->IsPortOpen());
}

INSTANTIATE_TEST_SUITE_P(Cases, CDspSilenceSimTest, ::testing::ValuesIn(kSilenceCases),
                         [](const auto& testCase) { return std::string(testCase.param.m_pszName); });
