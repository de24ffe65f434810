// The motherboard external flash brought to the XFlash image on the simulated unit: only
// where it differs, on each chip the unit may carry, and never reported done when it is not.
#include "MotherboardFixture.h"

#include <algorithm>

#include "sim/ReleaseContents.h"
#include "sim/UnitMemories.h"

namespace {
class ExternalFlashSimTest : public CMotherboardTest {
protected:
    // Passes the recording progress sink, so tests can check that the display is hidden
    // afterwards.
    int Program() { return m_pPort->ProgramEEPROM(&m_strStatus, &m_progress); }
};

const char kDone[] = "EEPROM Programming Done.";

// Counts the 128-byte pages of sector nSector that hold any byte other than 0xFF. It stops at the
// end of the image when the last sector is short.
size_t NonBlankPages(const std::vector<BYTE>& abImage, size_t nSector, size_t nSectorBytes)
{
    size_t nPages = 0;
    for (size_t nAt = nSector * nSectorBytes; nAt < std::min(abImage.size(), (nSector + 1) * nSectorBytes); nAt += 128)
        nPages += std::any_of(abImage.begin() + std::ptrdiff_t(nAt), abImage.begin() + std::ptrdiff_t(nAt + 128),
                              [](BYTE b) { return b != 0xFF; });
    return nPages;
}
}  // namespace

TEST_F(ExternalFlashSimTest, AnOutdatedFlashIsRewrittenAndASecondRunWritesNothing)
{
    StartScenario("outdated");
    Identify();
    ASSERT_EQ(Program(), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, kDone);
    EXPECT_EQ(Oracle("xflash"), "ok");
    // Programming must end with the progress display hidden, the port closed and the unit back in
    // its application.
    EXPECT_FALSE(m_progress.m_bShown);
    EXPECT_FALSE(m_pPort->IsPortOpen());
    EXPECT_EQ(m_pBench->Unit().Running(), UP_APPLICATION);
    EXPECT_GT(WritesStartingWith("ded"), 0u);
    const size_t nErases = WritesStartingWith("ded");
    const size_t nPages = WritesStartingWith("dea");

    // The second run finds every sector equal, so the erase and page counts stay where the first
    // run left them.
    ASSERT_EQ(Program(), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, kDone);
    EXPECT_EQ(WritesStartingWith("ded"), nErases);
    EXPECT_EQ(WritesStartingWith("dea"), nPages);
    EXPECT_EQ(m_pBench->Unit().Running(), UP_APPLICATION);
}

// One byte off in a middle sector: that sector and the last are erased, last first; of
// their pages only those the image does not leave blank are written, the directory last.
TEST_F(ExternalFlashSimTest, OneDifferingSectorIsErasedWithTheLastOnEachChip)
{
    struct CCase {
        BYTE m_bChip;
        size_t m_nSectorBytes;
        const char* m_pszMiddle;
        const char* m_pszLast;
    };
    // Chip byte 0 gives 4096-byte sectors and chip byte 1 gives 65536-byte sectors. The expected
    // erase commands name the middle and last sector for each chip.
    const CCase aCases[] = {{0, 4096, "ded0012\n", "ded006f\n"}, {1, 65536, "ded0001\n", "ded0006\n"}};
    const std::vector<BYTE> abImage = FirmwareXFlashImage(SF_RELEASE_309, 11);
    // Byte 76805 lies in sector 18 (0x12) with 4 KiB sectors and in sector 1 with 64 KiB sectors,
    // matching the middle erase of each case.
    const size_t nChanged = 600 * 128 + 5;
    for (const CCase& c : aCases) {
        CUnitMemories memories = ScenarioMemories("current");
        memories.Put(UM_HARDWARE, UNIT_HW_XFLASH_CHIP, &c.m_bChip, 1);
        // The byte's complement is stored, so it differs whatever the image holds.
        const BYTE bWrong = BYTE(~memories.At(UM_XFLASH, nChanged));
        memories.Put(UM_XFLASH, nChanged, &bWrong, 1);
        StartWith(memories);
        Identify();
        ASSERT_EQ(Program(), 1) << int(c.m_bChip) << ": " << m_strStatus;
        EXPECT_EQ(Oracle("xflash"), "ok") << int(c.m_bChip);
        const std::vector<uint64_t> anMiddle = WriteTimesStartingWith(c.m_pszMiddle);
        const std::vector<uint64_t> anLast = WriteTimesStartingWith(c.m_pszLast);
        ASSERT_EQ(anMiddle.size(), 1u) << int(c.m_bChip);
        ASSERT_EQ(anLast.size(), 1u) << int(c.m_bChip);
        // The last sector must be erased before the middle one.
        EXPECT_LT(anLast[0], anMiddle[0]) << int(c.m_bChip);
        EXPECT_EQ(WritesStartingWith("ded"), 2u) << int(c.m_bChip);
        EXPECT_EQ(WritesStartingWith("dea"), NonBlankPages(abImage, nChanged / c.m_nSectorBytes, c.m_nSectorBytes) +
                                                 NonBlankPages(abImage, abImage.size() / c.m_nSectorBytes, c.m_nSectorBytes))
            << int(c.m_bChip);
        // The frame for page 0x0DFE, its number low byte first, must be the final page write.
        const std::vector<uint64_t> anDirectory = WriteTimesStartingWith(std::string("dea\n\xFE\x0D", 6));
        ASSERT_EQ(anDirectory.size(), 1u) << int(c.m_bChip);
        EXPECT_EQ(WriteTimesStartingWith("dea").back(), anDirectory[0]) << int(c.m_bChip);
    }
}

TEST_F(ExternalFlashSimTest, AChipTooSmallIsRefusedAndTheFlashKept)
{
    CUnitMemories memories = ScenarioMemories("outdated");
    const BYTE bSmallChip = 2;
    // Chip byte 2 must be refused as too small, leaving every flash byte unchanged and the unit in
    // its application.
    memories.Put(UM_HARDWARE, UNIT_HW_XFLASH_CHIP, &bSmallChip, 1);
    StartWith(memories);
    Identify();
    const std::vector<BYTE> abBefore = Memories().Bytes(UM_XFLASH);
    EXPECT_EQ(Program(), 0);
    EXPECT_EQ(m_strStatus, "MB Xflash too small. Call technical support.");
    EXPECT_EQ(Memories().Bytes(UM_XFLASH), abBefore);
    EXPECT_EQ(m_pBench->Unit().Running(), UP_APPLICATION);
}

// No page failed, so the message is the one of the step that did.
TEST_F(ExternalFlashSimTest, ADebugInterpreterThatWillNotLetGoLeavesItsOwnMessage)
{
    StartScenario("current");
    Identify();
    ASSERT_EQ(Program(), 1) << m_strStatus;
    // The time at which the first run released the debug interpreter. The second run is silenced
    // from one millisecond later for an hour, and relies on reaching that moment at the same
    // simulated time.
    const uint64_t nReleasedMs = WriteTimesStartingWith("del1\n").at(0);

    StartScenario("current", "silence=" + std::to_string(nReleasedMs + 1) + "+3600000");
    Identify();
    EXPECT_EQ(Program(), 0);
    // The flash is already right, so the failure comes from the release step.
    EXPECT_EQ(m_strStatus, "Failed to exit debug mode");
    EXPECT_EQ(Oracle("xflash"), "ok");
}

TEST_F(ExternalFlashSimTest, APowerLossWhileProgrammingIsNeverSuccess)
{
    StartScenario("outdated");
    Identify();
    const uint64_t nStartMs = NowMs();
    ASSERT_EQ(Program(), 1) << m_strStatus;
    const uint64_t nEndMs = NowMs();
    for (int nTenth : {2, 5, 8}) {
        // Power is cut at 20%, 50% and 80% of the first run's duration. For example, a run from
        // 1000 ms to 11000 ms would give cuts at 3000, 6000 and 9000 ms.
        const uint64_t nCutMs = nStartMs + (nEndMs - nStartMs) * uint64_t(nTenth) / 10;
        StartScenario("outdated", "powerloss=" + std::to_string(nCutMs));
        Identify();
        EXPECT_EQ(Program(), 0) << nCutMs;
        EXPECT_NE(m_strStatus, kDone) << nCutMs;
    }
}
