// What the memories tell of the code: loader banners by board, flash program texts, speed codes.
#include <gtest/gtest.h>

#include "processors/images/ImageTable.h"
#include "sim/ReleaseContents.h"
#include "sim/UnitFirmware.h"
#include "sim/UnitSpeedCodes.h"

namespace {
// Memories holding only the hardware record at offset 0: the model in the first byte, fixed middle
// bytes, and the 240V flag in the last byte.
CUnitMemories Board(int nModel, bool b240V)
{
    CUnitMemories memories;
    const BYTE abHardware[] = {BYTE(nModel), 31, 23, 3, BYTE(b240V ? 1 : 0)};
    memories.Put(UM_HARDWARE, 0, abHardware, sizeof abHardware);
    return memories;
}
}  // namespace

TEST(UnitFirmwareTest, LoaderBannerFollowsTheBoard)
{
    // Models 10, 11 and 12 each get their own banner, and 5 gets the generic one. The 240V flag
    // appends " 240V".
    EXPECT_EQ(LoaderBanner(Board(10, false)), "ZIDURUZER T2 ISP");
    EXPECT_EQ(LoaderBanner(Board(11, false)), "ZIDURUZER T2v2 ISP");
    EXPECT_EQ(LoaderBanner(Board(12, false)), "ZIDURUZER T2v3 ISP");
    EXPECT_EQ(LoaderBanner(Board(5, false)), "VOV ISP");
    EXPECT_EQ(LoaderBanner(Board(11, true)), "ZIDURUZER T2v2 ISP 240V");
    EXPECT_EQ(LoaderVersion(Board(11, false)), 310);
}

TEST(UnitFirmwareTest, FlashProgramTextIsTheIdentityAfterTheVectors)
{
    CUnitMemories memories = Board(11, false);
    // Blank flash holds no text and no program.
    EXPECT_EQ(FlashProgramText(memories), "");
    EXPECT_EQ(FlashProgramKind(memories), UP_NONE);
    std::vector<BYTE> abImage = FirmwareImage(SF_OLDER, IMG_MB_EE_LOADER_A);
    memories.Put(UM_ATMEGA_FLASH, 0, abImage.data(), abImage.size());
    EXPECT_EQ(FlashProgramText(memories), "Ziduruzer T2v EEPROM Prog v1.00 ");
    EXPECT_EQ(FlashProgramKind(memories), UP_EE_PROGRAMMER);
    // Only the first two bytes are written again, so the rest of the image stays in place. Losing
    // the reset jump alone is enough for the flash to count as no program.
    abImage[0] = 0xFF;  // no jump at the reset vector: not a program
    memories.Put(UM_ATMEGA_FLASH, 0, abImage.data(), 2);
    EXPECT_EQ(FlashProgramKind(memories), UP_NONE);
}

TEST(UnitFirmwareTest, SpeedCodesAreTheUnitsTable)
{
    const DWORD adwExpected[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    for (int nCode = 0; nCode < 8; ++nCode) {
        DWORD dwBaud = 0;
        // The code is a single digit from '0' to '7', which indexes the table above.
        EXPECT_TRUE(UnitSpeedOfCode(std::string(1, char('0' + nCode)), &dwBaud));
        EXPECT_EQ(dwBaud, adwExpected[nCode]);
    }
    DWORD dwBaud = 0;
    // Out of range, empty, two digits, a letter and a sign are all refused.
    for (const char* pszBad : {"8", "", "77", "x", "-1"})
        EXPECT_FALSE(UnitSpeedOfCode(pszBad, &dwBaud)) << pszBad;
}
