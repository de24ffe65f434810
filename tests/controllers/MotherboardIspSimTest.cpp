// The motherboard microcontroller programmed, verified and checked through its ISP loader on
// the simulated unit, judged by what its memories hold afterwards.
#include "MotherboardFixture.h"

#include "controllers/MotherboardCode.h"
#include "link/HardwareFlags.h"
#include "processors/ImageCatalogue.h"
#include "sim/ReleaseContents.h"
#include "sim/UnitFirmware.h"

namespace {
class MotherboardIspSimTest : public CMotherboardTest {};

std::string Bytes(std::initializer_list<int> an)
{
    std::string str;
    for (int n : an)
        str += char(n);
    return str;
}
}  // namespace

TEST_F(MotherboardIspSimTest, ABlankMotherboardGetsTheApplicationAndBothChecksConfirmIt)
{
    StartScenario("blank-motherboard");
    Identify();
    ASSERT_EQ(m_pPort->ProgramMotherboardISP(&m_strStatus, &m_progress, nullptr, 0), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, "Flash Programming Done. Verifying ...");
    EXPECT_GT(m_pPort->m_nCodeWords, 0);
    EXPECT_LE(m_pPort->m_nCodeWords, 90368);
    EXPECT_EQ(m_progress.m_nUpper, m_pPort->m_nCodeWords / 128);
    EXPECT_FALSE(m_progress.m_bShown);
    EXPECT_FALSE(m_pPort->IsPortOpen());
    EXPECT_EQ(Oracle("atmega-flash"), "ok");
    EXPECT_EQ(Oracle("atmega-eeprom"), "ok");
    EXPECT_EQ(Oracle("atmega-fuses"), "ok");
    const BYTE bFlags = BYTE(m_pPort->m_wHardwareFlags & ~HWF_HD);
    EXPECT_EQ(Eeprom(0, 3), Bytes({0x76, 0x76, bFlags}));

    EXPECT_EQ(m_pPort->VerifyMotherboardISP(&m_strStatus, &m_progress, nullptr, 0), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, "Verified OK.");
    EXPECT_EQ(m_pPort->VerifyFlashCodeChecksum(&m_strStatus, 0), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, "Flash Code Checksum verified");
}

TEST_F(MotherboardIspSimTest, AnOutdatedApplicationFailsBothChecks)
{
    StartScenario("outdated");
    Identify();
    EXPECT_EQ(m_pPort->VerifyFlashCodeChecksum(&m_strStatus, 0), 0);
    EXPECT_EQ(m_strStatus, "Error: Flash Code Checksum not correct");
    EXPECT_EQ(m_pPort->VerifyMotherboardISP(&m_strStatus, &m_progress, nullptr, 0), 0);
    EXPECT_EQ(m_strStatus, "Verify FAILED.");
    EXPECT_EQ(Oracle("atmega-flash"), "differs");
}

TEST_F(MotherboardIspSimTest, TheEELoaderAnswersAsTheProgrammerAndWritesTheExternalFlash)
{
    StartScenario("outdated");
    Identify();
    ASSERT_EQ(m_pPort->ProgramMotherboardISP(&m_strStatus, &m_progress, nullptr, 1), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, "Flash Programming Done.");
    EXPECT_EQ(m_pBench->Unit().Running(), UP_EE_PROGRAMMER);
    EXPECT_EQ(m_pPort->m_nPortState, PORT_STATE_PROGRAMMER);
    ASSERT_EQ(m_pPort->ProgramEEPROM(&m_strStatus, &m_progress), 1) << m_strStatus;
    EXPECT_EQ(Oracle("xflash"), "ok");
}

// The FLASH Prog boards keep their fuses, take the longer erase and keep the checksum of
// the smaller application area in the EEPROM. (The simulated model 8 board's loader gives
// a banner no installer knows, so 12 stands for both.)
TEST_F(MotherboardIspSimTest, ModelCodesDecideFusesAndTheStoredChecksum)
{
    struct CCase {
        int m_nModel;
        bool m_bFusesWritten;
        bool m_bChecksumStored;
    };
    const CCase aCases[] = {{12, false, true}, {11, true, false}, {10, true, false}};
    for (const CCase& c : aCases) {
        CUnitMemories memories = ScenarioMemories("blank-motherboard");
        const BYTE bModel = BYTE(c.m_nModel);
        memories.Put(UM_HARDWARE, UNIT_HW_MODEL, &bModel, 1);
        const BYTE abOddFuses[3] = {0x11, 0x22, 0x33};
        memories.Put(UM_ATMEGA_FUSES, 0, abOddFuses, sizeof abOddFuses);
        StartWith(memories);
        Identify();
        m_pPort->m_nModel = c.m_nModel;
        ASSERT_EQ(m_pPort->ProgramMotherboardISP(&m_strStatus, &m_progress, nullptr, 0), 1)
            << c.m_nModel << ": " << m_strStatus;
        EXPECT_EQ(Memories().At(UM_ATMEGA_FUSES, UNIT_FUSE_EXTENDED) == 0xD1, c.m_bFusesWritten) << c.m_nModel;
        const CCatalogueImage image = MotherboardImage(c.m_nModel, 0);
        const uint16_t wSum = FlashCodeChecksum(image, m_pPort->m_nCodeWords, c.m_nModel);
        EXPECT_EQ(wSum, FlashCodeChecksum(Memories())) << c.m_nModel;
        const std::string strStored = Bytes({wSum & 0xFF, wSum >> 8});
        EXPECT_EQ(Eeprom(14, 2) == strStored, c.m_bChecksumStored) << c.m_nModel;
        EXPECT_EQ(Oracle("atmega-flash"), "ok") << c.m_nModel;
    }
}

// Whatever moment the power goes, the programming is reported done only when the unit holds
// it; while pages are being written it is never done.
TEST_F(MotherboardIspSimTest, APowerLossWhileProgrammingIsNeverSuccess)
{
    StartScenario("blank-motherboard");
    Identify();
    const uint64_t nStartMs = NowMs();
    ASSERT_EQ(m_pPort->ProgramMotherboardISP(&m_strStatus, &m_progress, nullptr, 0), 1) << m_strStatus;
    const uint64_t nEndMs = NowMs();
    for (int nTenth : {1, 4, 7, 10}) {
        const uint64_t nCutMs = nStartMs + (nEndMs - nStartMs) * uint64_t(nTenth) / 10;
        StartScenario("blank-motherboard", "powerloss=" + std::to_string(nCutMs));
        Identify();
        const int nResult = m_pPort->ProgramMotherboardISP(&m_strStatus, &m_progress, nullptr, 0);
        EXPECT_TRUE(nResult == 0 || (Oracle("atmega-flash") == "ok" && Oracle("atmega-eeprom") == "ok")) << nCutMs;
        if (nTenth < 10) {
            EXPECT_EQ(nResult, 0) << nCutMs << ": " << m_strStatus;
        }
    }
}

// The unit ignores the first boot marker's writes and read-backs after the last page: the
// code is in the flash, yet a marker that was never confirmed makes the programming fail.
TEST_F(MotherboardIspSimTest, ABootMarkerThatDidNotTakeFailsTheProgramming)
{
    StartScenario("blank-motherboard");
    Identify();
    ASSERT_EQ(m_pPort->ProgramMotherboardISP(&m_strStatus, &m_progress, nullptr, 0), 1) << m_strStatus;
    // The last page's write is acknowledged some 5 ms after it was sent.
    const uint64_t nAfterLastPageMs = WriteTimesStartingWith("m").back() + 8;

    StartScenario("blank-motherboard", "silence=" + std::to_string(nAfterLastPageMs) + "+5500");
    Identify();
    EXPECT_EQ(m_pPort->ProgramMotherboardISP(&m_strStatus, &m_progress, nullptr, 0), 0);
    EXPECT_EQ(m_strStatus, "Programming Failed. Try Again");
    EXPECT_EQ(Oracle("atmega-flash"), "ok");
}
