// The motherboard programming's tables: boards, areas and checksums, signatures, fuses,
// external flash chips and their sectors.
#include <gtest/gtest.h>

#include <vector>

#include "controllers/ExternalFlashChip.h"
#include "controllers/MotherboardCode.h"
#include "controllers/MotherboardFuses.h"
#include "controllers/MotherboardSignature.h"

namespace {
// Builds an image from the vector's data pointer and size, with image kind 0, false and 0 for the
// other fields, so abData must outlive the image.
CCatalogueImage SmallImage(const std::vector<BYTE>& abData)
{
    return CCatalogueImage{EImage(0), abData.data(), int(abData.size()), false, 0};
}
}  // namespace

// Models 0 to 13 are swept; only 8 and 12 may be FLASH Prog models, with a 0x1F000-word area
// against 0x20000 for each other model.
TEST(MotherboardTablesTest, OnlyModels8And12AreFlashProgBoardsWithTheSmallerArea)
{
    for (int nModel = 0; nModel <= 13; ++nModel) {
        const bool bFlashProg = nModel == 8 || nModel == 12;
        EXPECT_EQ(IsFlashProgModel(nModel), bFlashProg) << nModel;
        EXPECT_EQ(ApplicationAreaWords(nModel), bFlashProg ? 0x1F000 : 0x20000) << nModel;
    }
}

// Each word adds its two bytes; each area word past the code adds two erased bytes.
TEST(MotherboardTablesTest, TheFlashCodeChecksumCountsErasedWordsToTheAreaEnd)
{
    // Read low byte first, these are the words 0x0201, 0x0403 and 0xFFFF, whose bytes add to 3, 7
    // and 510.
    const std::vector<BYTE> abData = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF};
    const CCatalogueImage image = SmallImage(abData);
    struct CCase {
        int m_nCodeWords;
        int m_nModel;
        uint16_t m_wSum;
    };
    // Two code words on model 11: 1 + 2 + 3 + 4 = 10, plus 510 for each of the other 0x20000 - 2
    // area words, kept to 16 bits. A third code word of 0xFFFF adds the same 510, so the sum is
    // unchanged. 0x30000 words on model 12 give the 0x1F000-word sum, so the count is held to the
    // area.
    const CCase aCases[] = {
        {2, 11, uint16_t(10 + (0x20000 - 2) * 510)},
        {2, 8, uint16_t(10 + (0x1F000 - 2) * 510)},
        {3, 11, uint16_t(10 + 0x20000 * 510 - 2 * 510)},
        {0x30000, 12, uint16_t(10 + (0x1F000 - 2) * 510)},
    };
    for (const CCase& c : aCases)
        EXPECT_EQ(FlashCodeChecksum(image, c.m_nCodeWords, c.m_nModel), c.m_wSum) << c.m_nCodeWords << " " << c.m_nModel;
    EXPECT_EQ(ImageWord(image, 1), 0x0403);
    // Word 3 lies past the six bytes and reads as erased flash.
    EXPECT_EQ(ImageWord(image, 3), 0xFFFF);
}

// Only bit 0x08 of the low byte is cleared: 0x4D less 0x08 gives 0x45, and 0xFF gives 0xF7.
TEST(MotherboardTablesTest, TheStoredFlagsByteIsTheLowByteWithoutHd)
{
    EXPECT_EQ(StoredHardwareFlagsByte(0x0000), 0x00);
    EXPECT_EQ(StoredHardwareFlagsByte(0x044D), 0x45);
    EXPECT_EQ(StoredHardwareFlagsByte(0xFFFF), 0xF7);
}

// From version 300 only the first signature passes, and only in that byte order. Below 300 it is
// refused, while the other signatures tried pass unless they begin with a zero byte.
TEST(MotherboardTablesTest, SignaturesAreJudgedByTheLoadersVersion)
{
    struct CCase {
        std::string m_strSignature;
        int m_nVersion;
        bool m_bAccepted;
    };
    const CCase aCases[] = {
        {"\x02\x98\x1E", 310, true},
        {"\x02\x98\x1E", 300, true},
        {"\x02\x98\x1E", 299, false},
        {"\x01\x97\x1E", 300, false},
        {"\x01\x97\x1E", 200, true},
        {"\x01\x01\x1E", 200, true},
        {"\xFF\xFF\xFF", 0, true},
        {"\x02\x01\x33", 200, true},
        {std::string("\x00\x02\x01", 3), 200, false},  // the text ends at its zero
        {"\x1E\x98\x02", 310, false},
    };
    for (const CCase& c : aCases)
        EXPECT_EQ(SignatureAccepted(c.m_strSignature, c.m_nVersion), c.m_bAccepted)
            << c.m_nVersion << " " << int(BYTE(c.m_strSignature[0]));
}

// The count is asserted first so the three indexed reads stay inside g_aFuseSettings.
TEST(MotherboardTablesTest, TheNewLoadersFusesAreWrittenExtendedHighLow)
{
    ASSERT_EQ(FUSE_SETTING_COUNT, 3);
    EXPECT_EQ(g_aFuseSettings[0].m_chRegister, 'G');
    EXPECT_EQ(g_aFuseSettings[0].m_value, 0xD1);
    EXPECT_EQ(g_aFuseSettings[1].m_chRegister, 'F');
    EXPECT_EQ(g_aFuseSettings[1].m_value, 0xD0);
    EXPECT_EQ(g_aFuseSettings[2].m_chRegister, 'J');
    EXPECT_EQ(g_aFuseSettings[2].m_value, 0xFF);
}

// Only b7bf and a401 give sectors, a401 even after leading text; other identifiers, two run
// together, a bare newline and an empty reply give 0.
TEST(MotherboardTablesTest, TheChipIdentifierChoosesTheSectors)
{
    struct CCase {
        const char* m_pszReply;
        int m_nSectors;
    };
    const CCase aCases[] = {
        {"b7bf\n", 128}, {"id a401\n", 8}, {"b6bf\n", 0}, {"5d1f\n", 0}, {"d51f\n", 0},
        {"\n", 0},       {"b6bfb7bf\n", 0}, {"", 0},
    };
    for (const CCase& c : aCases)
        EXPECT_EQ(XFlashSectorsOf(c.m_pszReply), c.m_nSectors) << c.m_pszReply;
}

// Both layouts have 128-byte pages (4096 / 32 and 65536 / 512) and 512 KiB in all.
TEST(MotherboardTablesTest, SectorsCoverTheImageUpToTheDirectoryPage)
{
    struct CCase {
        int m_nSectors;
        int m_nSectorBytes;
        int m_nPagesPerSector;
        int m_nLastSector;
    };
    const CCase aCases[] = {{128, 4096, 32, 111}, {8, 65536, 512, 6}};
    for (const CCase& c : aCases) {
        const CXFlashGeometry geometry = XFlashGeometry(c.m_nSectors);
        EXPECT_EQ(geometry.m_nSectorBytes, c.m_nSectorBytes);
        EXPECT_EQ(geometry.m_nPagesPerSector, c.m_nPagesPerSector);
        EXPECT_EQ(geometry.m_nLastSector, c.m_nLastSector);
    }
}
