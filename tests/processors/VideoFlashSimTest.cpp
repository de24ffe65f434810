// The video processor's flash programmed and verified by the installer against the
// simulated unit, in virtual time.
#include <gtest/gtest.h>

#include "controllers/ControllerFixture.h"
#include "processors/VideoFlash.h"
#include "sim/OkiBoardContents.h"
#include "sim/VideoProcessor.h"

namespace {
// Prefix of every status line for the unified flash target.
const std::string kUnified = "Video processor unified UC and OSD FLASH";

class CVideoFlashSimTest : public CBenchUnitTest {
protected:
    // An outdated unit whose OKI controller the run has already brought to release 3.09,
    // as it does before the video processor.
    void StartOutdated()
    {
        // The outdated scenario's memories, with the OKI board replaced by release 3.09 content
        // before start, so the video flash is the outdated part.
        CUnitMemories memories = ScenarioMemories("outdated");
        PutOkiBoard(memories, SF_RELEASE_309, true);
        StartWith(memories);
    }
    // The run reaches the board's boot loader (with a reset) before the video processor;
    // the operations that do not reset it find it running.
    void StartAtBootLoader(const std::string& strScenario)
    {
        StartScenario(strScenario);
        // The boot loader connection must succeed before any case runs.
        ASSERT_EQ(m_pPort->ConnectOKIBootLoader(&m_strStatus, 1, 0), 1) << m_strStatus;
    }
};
}  // namespace

TEST_F(CVideoFlashSimTest, OutdatedFlashIsProgrammedThroughTheUploadedProgrammer)
{
    StartOutdated();
    // Loading the programmer ends with the port closed and no progress shown.
    ASSERT_EQ(m_pPort->ProgramVideoFlash(VIDEO_TARGET_PROGRAMMER, &m_strStatus, &m_progress), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, "Video processor uC RAM programmed");
    EXPECT_FALSE(m_pPort->IsPortOpen());
    EXPECT_FALSE(m_progress.m_bShown);

    // Before programming, verifying must fail at some block with a checksum mismatch, and the
    // simulated unit's oracle agrees the flash differs.
    EXPECT_EQ(m_pPort->VerifyVideoFlash(VIDEO_TARGET_UNIFIED, &m_strStatus, &m_progress), 0);
    EXPECT_EQ(m_strStatus.rfind(kUnified + " checksum verify failed at ", 0), 0u) << m_strStatus;
    EXPECT_EQ(Oracle("video-flash"), "differs");

    ASSERT_EQ(m_pPort->ProgramVideoFlash(VIDEO_TARGET_UNIFIED, &m_strStatus, &m_progress), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, kUnified + " programmed");
    // The last slice is 1536 bytes: one chunk.
    EXPECT_EQ(WritesStartingWith("dwxv;L     600;"), 1u);
    // The start command goes to 0x280000 exactly once.
    EXPECT_EQ(WritesStartingWith("dwxv;Y  280000;"), 1u);
    EXPECT_EQ(WritesStartingWith("dwxv;U     600;"), 1u);

    // Writes made before this verify are counted first, so only this verify's checksum reads are
    // measured.
    const size_t nChecksumReads = WritesStartingWith("dwxv;v7");
    ASSERT_EQ(m_pPort->VerifyVideoFlash(VIDEO_TARGET_UNIFIED, &m_strStatus, &m_progress), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, kUnified + " verified");
    EXPECT_EQ(WritesStartingWith("dwxv;v7") - nChecksumReads, 5123u);  // 2622976 / 512
    // The progress range is one step per checksum block.
    EXPECT_EQ(m_progress.m_nUpper, 5123);
    EXPECT_EQ(Oracle("video-flash"), "ok");
}

TEST_F(CVideoFlashSimTest, FlashOfTheReleaseVerifiesWithoutAnyLoad)
{
    StartAtBootLoader("current");
    ASSERT_EQ(m_pPort->VerifyVideoFlash(VIDEO_TARGET_UNIFIED, &m_strStatus, &m_progress), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, kUnified + " verified");
    // Verifying the current release sends no length command, so nothing is loaded.
    EXPECT_EQ(WritesStartingWith("dwxv;L"), 0u);
}

TEST_F(CVideoFlashSimTest, ProgrammerGoesInTwoChunksWithBootModeAndResetAfterTheFirst)
{
    StartScenario("current");
    ASSERT_EQ(m_pPort->ProgramVideoFlash(VIDEO_TARGET_PROGRAMMER, &m_strStatus, &m_progress), 1) << m_strStatus;
    EXPECT_TRUE(m_pBench->Unit().Oki().Video().ProgrammerRuns());
    struct CWrite {
        const char* m_pszStart;
        size_t m_nCount;
    };
    // The 0x3800-byte programmer goes as 0x2000 plus 0x1800 bytes. Boot mode and reset come once
    // each, and it starts at 0x800.
    const CWrite aWrites[] = {
        {"dwxv;L    3800;", 1}, {"dwxv;U    2000;", 1}, {"dwxv;U    1800;", 1},
        {"dwxv;G1;", 1},        {"dwxv;j;", 1},         {"dwxv;z     800;", 1},
    };
    for (const CWrite& write : aWrites)
        EXPECT_EQ(WritesStartingWith(write.m_pszStart), write.m_nCount) << write.m_pszStart;
    // Two progress steps, one per chunk, both reached.
    EXPECT_EQ(m_progress.m_nUpper, 2);
    EXPECT_EQ(m_progress.m_nLastPos, 2);
}

TEST_F(CVideoFlashSimTest, TargetsWithoutImageEndAfterTheBootLoaderIsReached)
{
    StartAtBootLoader("current");
    struct CCase {
        // A member-function pointer lets programming and verifying share one loop.
        int (CSerialPort::*m_pfnOperation)(int, std::string*, CProgCtrl*);
        int m_nTarget;
        const char* m_pszStatus;
    };
    const CCase aCases[] = {
        {&CSerialPort::ProgramVideoFlash, 2, "Error no code to upload"},
        {&CSerialPort::VerifyVideoFlash, 7, "Error no code to verify"},
    };
    for (const CCase& test : aCases) {
        EXPECT_EQ(((*m_pPort).*test.m_pfnOperation)(test.m_nTarget, &m_strStatus, &m_progress), 0);
        EXPECT_EQ(m_strStatus, test.m_pszStatus);
        EXPECT_FALSE(m_pPort->IsPortOpen());
    }
    // This write is sent once by each of the two operations before it fails. The Z command is
    // never sent.
    EXPECT_EQ(WritesStartingWith("dwxv;l0;"), 2u);
    EXPECT_EQ(WritesStartingWith("dwxv;Z;"), 0u);
}

// The run's passes after a power cut in the middle of the unified flash: the programmer is
// gone with the power, so it goes up again, and the slices the cut spoilt are written again.
TEST_F(CVideoFlashSimTest, PowerCutWhileProgrammingIsMendedByTheNextPass)
{
    StartOutdated();
    ASSERT_EQ(m_pPort->ProgramVideoFlash(VIDEO_TARGET_PROGRAMMER, &m_strStatus, &m_progress), 1) << m_strStatus;
    // Virtual time just before the unified flash starts programming.
    const uint64_t nStartMs = NowMs();
    ASSERT_EQ(m_pPort->ProgramVideoFlash(VIDEO_TARGET_UNIFIED, &m_strStatus, &m_progress), 1) << m_strStatus;
    // The cut falls halfway through the programming. If it started at 1000 ms and ended at 9000
    // ms, the cut is at 5000 ms.
    const uint64_t nCutMs = nStartMs + (NowMs() - nStartMs) / 2;

    CUnitMemories memories = ScenarioMemories("outdated");
    PutOkiBoard(memories, SF_RELEASE_309, true);
    // The same run is repeated with the unit losing power at the computed time.
    StartWith(memories, "powerloss=" + std::to_string(nCutMs));
    ASSERT_EQ(m_pPort->ProgramVideoFlash(VIDEO_TARGET_PROGRAMMER, &m_strStatus, &m_progress), 1) << m_strStatus;
    // The pass hit by the cut fails, leaving the port closed and the flash failing verification.
    EXPECT_EQ(m_pPort->ProgramVideoFlash(VIDEO_TARGET_UNIFIED, &m_strStatus, &m_progress), 0);
    EXPECT_FALSE(m_pPort->IsPortOpen());
    EXPECT_EQ(m_pPort->VerifyVideoFlash(VIDEO_TARGET_UNIFIED, &m_strStatus, &m_progress), 0);

    // The next pass has to upload the programmer again before it can rewrite and verify the flash.
    ASSERT_EQ(m_pPort->ProgramVideoFlash(VIDEO_TARGET_PROGRAMMER, &m_strStatus, &m_progress), 1) << m_strStatus;
    ASSERT_EQ(m_pPort->ProgramVideoFlash(VIDEO_TARGET_UNIFIED, &m_strStatus, &m_progress), 1) << m_strStatus;
    EXPECT_EQ(m_pPort->VerifyVideoFlash(VIDEO_TARGET_UNIFIED, &m_strStatus, &m_progress), 1) << m_strStatus;
    EXPECT_EQ(Oracle("video-flash"), "ok");
}
