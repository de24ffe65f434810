// What the video board's OKI flashes hold per scenario, what release 3.09 puts there, the
// flashes' geometry, and their sections in the state file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "link/LinkChecksum.h"
#include "sim/OkiBoardContents.h"
#include "sim/OkiFlashLayout.h"
#include "sim/UnitOracle.h"
#include "sim/UnitScenarios.h"

namespace {
// Builds fresh memories on each call, so a test can change them without affecting another test.
CUnitMemories Scenario(const char* pszScenario)
{
    return BuildScenarioMemories(*FindUnitScenario(pszScenario));
}

// Finds the oracle's line for the named memory. A missing line fails the test and counts as not
// holding.
bool OracleSays(const CUnitMemories& memories, const char* pszMemory)
{
    for (const COracleCheck& check : CheckRelease309(memories))
        if (std::string(check.m_pszMemory) == pszMemory)
            return check.m_bHolds;
    ADD_FAILURE() << "no oracle line for " << pszMemory;
    return false;
}

// Flips the lowest bit, so the byte always differs from its previous value.
void Flip(CUnitMemories& memories, EUnitMemory eMemory, size_t nOffset)
{
    const BYTE b = BYTE(memories.At(eMemory, nOffset) ^ 0x01);
    memories.Put(eMemory, nOffset, &b, 1);
}

struct CBoardCase {
    const char* m_pszScenario;
    const char* m_pszInternalBanner;
    bool m_bNeedsNewLoader;
    EOkiProtection m_eProtection;
    // How many entries the load table read from the board must have.
    size_t m_nTableEntries;
    // Whether the oracle finds release 3.09 in the internal flash.
    bool m_bInternalHolds309;
    bool m_bExternalHolds309;
};

class COkiBoardTest : public ::testing::TestWithParam<CBoardCase> {};
}  // namespace

TEST_P(COkiBoardTest, TheScenarioLeavesTheBoardAsItsReleaseWould)
{
    const CBoardCase& board = GetParam();
    const CUnitMemories memories = Scenario(board.m_pszScenario);
    EXPECT_EQ(OkiInternalBanner(memories), board.m_pszInternalBanner);
    EXPECT_EQ(OkiBoardNeedsNewLoader(memories), board.m_bNeedsNewLoader);
    EXPECT_EQ(OkiProtectionSetting(memories), board.m_eProtection);
    const std::vector<COkiLoadEntry> aEntries = ReadOkiLoadTable(memories);
    EXPECT_EQ(aEntries.size(), board.m_nTableEntries);
    // Every listed entry must match the flash it points at, and a failure is reported by its hex
    // address.
    for (const COkiLoadEntry& entry : aEntries)
        EXPECT_TRUE(OkiLoadEntryHolds(memories, entry)) << std::hex << entry.m_dwAddress;
    EXPECT_EQ(OracleSays(memories, "oki-internal-flash"), board.m_bInternalHolds309);
    EXPECT_EQ(OracleSays(memories, "oki-external-flash"), board.m_bExternalHolds309);
}

// blank-motherboard keeps the old internal banner, yet its internal flash already holds 3.09 while
// its external flash does not. other-model differs from current only in the oracle's verdicts.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, COkiBoardTest,
    ::testing::Values(
        CBoardCase{"current", "DVB BOOT GF9452v v0.24", false, OKI_PROTECT_LOADER, 1, true, true},
        CBoardCase{"outdated", "DVB BOOT GF9452v v0.19", true, OKI_PROTECT_BLOCKS, 0, false, false},
        CBoardCase{"blank-motherboard", "DVB BOOT GF9452v v0.19", true, OKI_PROTECT_BLOCKS, 0, true, false},
        CBoardCase{"variant-22", "DVB BOOT GF9452 v0.24", true, OKI_PROTECT_LOADER, 3, true, true},
        CBoardCase{"variant-24", "DVB BOOT GF9452v v0.24", false, OKI_PROTECT_LOADER, 1, true, true},
        CBoardCase{"other-model", "DVB BOOT GF9452v v0.24", false, OKI_PROTECT_LOADER, 1, false, false}),
    [](const ::testing::TestParamInfo<CBoardCase>& param) {
        // Hyphens become underscores, because parameter names must be identifiers.
        std::string strName = param.param.m_pszScenario;
        std::replace(strName.begin(), strName.end(), '-', '_');
        return strName;
    });

// The application's range from its own bytes: from block 13 to the last block with code.
TEST(OkiPlanTest, Release309ProgramsTheApplicationsBlocksAndListsThem)
{
    for (const char* pszScenario : {"current", "outdated", "variant-22", "variant-24"}) {
        const CUnitMemories memories = Scenario(pszScenario);
        const COkiPlan plan = OkiPlan(memories, SF_RELEASE_309);
        const std::vector<BYTE>& abImage = plan.m_abApplication;
        // Index of the last byte that is not 0xFF: the reverse iterator's base points one past it,
        // hence the -1.
        const size_t nLastCode =
            size_t(std::find_if(abImage.rbegin(), abImage.rend(), [](BYTE b) { return b != 0xFF; }).base() -
                   abImage.begin()) -
            1;
        EXPECT_EQ(plan.m_nFirstBlock, 13u) << pszScenario;
        // The last block is the 2048-byte block holding that byte: a last code byte at 0x1A000 is
        // in block 52.
        EXPECT_EQ(plan.m_nFirstBlock + plan.m_nBlocks - 1, nLastCode / 2048) << pszScenario;
        // The image's first 13 blocks are all 0xFF.
        EXPECT_TRUE(std::all_of(abImage.begin(), abImage.begin() + 13 * 2048, [](BYTE b) { return b == 0xFF; }));

        CUnitMemories withTable = memories;
        // The table is written at offset 0 of a copy's external flash, so ReadOkiLoadTable parses
        // it the same way it parses a board.
        withTable.Put(UM_OKI_EXTERNAL_FLASH, 0, plan.m_abTable.data(), plan.m_abTable.size());
        const std::vector<COkiLoadEntry> aEntries = ReadOkiLoadTable(withTable);
        ASSERT_EQ(aEntries.size(), plan.m_bNewLoader ? 3u : 1u) << pszScenario;
        const COkiLoadEntry& application = aEntries.back();
        // Block 13 maps to 0xC8000000 + 13 × 2048 = 0xC8006800.
        EXPECT_EQ(application.m_dwAddress, 0xC8000000u + 13 * 2048);
        EXPECT_EQ(application.m_dwLength, plan.m_nBlocks * 2048);
        BuildLinkChecksumTable();
        // The checksum covers exactly the listed blocks, not the whole image.
        EXPECT_EQ(application.m_dwChecksum, LinkChecksum(abImage.data() + 13 * 2048, plan.m_nBlocks * 2048));
        if (plan.m_bNewLoader) {
            // With a new loader, the stub entry for block 12 (0xC8006000) comes first, then the
            // loader entry, then the application.
            EXPECT_EQ(aEntries[0].m_dwAddress, 0xC8006000u);
            EXPECT_EQ(aEntries[0].m_dwLength, 2048u);
            EXPECT_EQ(aEntries[1].m_dwAddress, 0xCC1F0000u);
            EXPECT_EQ(aEntries[1].m_dwLength, 24576u);
        }
        // Entries are 12 bytes each and the byte after the last one is 0xFF, which ends the table;
        // for 3 entries that is offset 36.
        EXPECT_EQ(plan.m_abTable[aEntries.size() * 12], 0xFF);
        // The table fills 8192 bytes, the size of external sector 0 in the layout test.
        EXPECT_EQ(plan.m_abTable.size(), 8192u);
    }
}

TEST(OkiOracleTest, OnlyWhatTheInstallerPutsOnTheBoardCounts)
{
    struct CChange {
        const char* m_pszScenario;
        EUnitMemory m_eMemory;
        size_t m_nOffset;
        const char* m_pszLine;
        bool m_bHolds;
    };
    // Only bytes the installer writes change the verdict. On current those are block 40 and table
    // byte 100. On variant-22 they are block 12 and even the blank tail of sector 38, while sector
    // 8 does not count.
    const CChange aChanges[] = {
        {"current", UM_OKI_INTERNAL_FLASH, 40 * 2048, "oki-internal-flash", false},
        {"current", UM_OKI_INTERNAL_FLASH, 12 * 2048 + 1, "oki-internal-flash", true},  // no boot stub on this board
        {"current", UM_OKI_INTERNAL_FLASH, 3 * 2048, "oki-internal-flash", true},       // the internal boot loader
        {"current", UM_OKI_EXTERNAL_FLASH, 0x1F0000 + 9, "oki-external-flash", true},    // nor a new boot loader
        {"current", UM_OKI_EXTERNAL_FLASH, 100, "oki-external-flash", false},
        {"variant-22", UM_OKI_INTERNAL_FLASH, 12 * 2048 + 1, "oki-internal-flash", false},
        {"variant-22", UM_OKI_EXTERNAL_FLASH, 0x1FFFFF, "oki-external-flash", false},  // the sector's blank tail
        {"variant-22", UM_OKI_EXTERNAL_FLASH, 0x10000, "oki-external-flash", true},
    };
    for (const CChange& change : aChanges) {
        CUnitMemories memories = Scenario(change.m_pszScenario);
        Flip(memories, change.m_eMemory, change.m_nOffset);
        EXPECT_EQ(OracleSays(memories, change.m_pszLine), change.m_bHolds)
            << change.m_pszScenario << " " << change.m_nOffset;
    }
}

TEST(OkiFlashLayoutTest, BlocksAndSectorsLieWhereTheLoaderNumbersThem)
{
    struct CAreaCase {
        EUnitMemory m_eFlash;
        int m_nBlock;
        bool m_bExists;
        size_t m_nOffset;
        size_t m_nBytes;
    };
    // The internal flash has 256 blocks of 2048 bytes. The external flash has eight 8192-byte
    // sectors, then 64 KiB sectors, so sector 38 starts at 0x10000 + 30 × 0x10000 = 0x1F0000, and
    // sector 39 or -1 does not exist.
    const CAreaCase aCases[] = {
        {UM_OKI_INTERNAL_FLASH, 0, true, 0, 2048},          {UM_OKI_INTERNAL_FLASH, 12, true, 0x6000, 2048},
        {UM_OKI_INTERNAL_FLASH, 255, true, 0x7F800, 2048},  {UM_OKI_INTERNAL_FLASH, 256, false, 0, 0},
        {UM_OKI_EXTERNAL_FLASH, 0, true, 0, 8192},          {UM_OKI_EXTERNAL_FLASH, 7, true, 0xE000, 8192},
        {UM_OKI_EXTERNAL_FLASH, 8, true, 0x10000, 65536},   {UM_OKI_EXTERNAL_FLASH, 38, true, 0x1F0000, 65536},
        {UM_OKI_EXTERNAL_FLASH, 39, false, 0, 0},           {UM_OKI_EXTERNAL_FLASH, -1, false, 0, 0},
    };
    for (const CAreaCase& block : aCases) {
        COkiFlashArea area{};
        ASSERT_EQ(OkiBlockArea(block.m_eFlash, block.m_nBlock, &area), block.m_bExists) << block.m_nBlock;
        if (block.m_bExists) {
            EXPECT_EQ(area.m_nOffset, block.m_nOffset) << block.m_nBlock;
            EXPECT_EQ(area.m_nBytes, block.m_nBytes) << block.m_nBlock;
        }
    }
}

namespace {
// A file of the test's own in the temporary folder, gone afterwards.
struct CScratchFile {
    // Named after the running test, so no two tests share a file.
    const std::string m_strPath =
        ::testing::TempDir() + "oki-state-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The destructor also runs when an ASSERT returns early, so the file is removed either way.
    ~CScratchFile() { std::filesystem::remove(m_strPath); }
};
}  // namespace

TEST(OkiStateFileTest, TheBoardsFlashesTravelInTheStateFile)
{
    const CScratchFile file;
    CUnitMemories saved = Scenario("variant-22");
    // Both OKI flashes are changed, so equality shows that both were saved and loaded instead of
    // coming from the scenario.
    Flip(saved, UM_OKI_INTERNAL_FLASH, 100 * 2048 + 5);
    Flip(saved, UM_OKI_EXTERNAL_FLASH, 0x1F0000 + 77);
    std::string strError;
    ASSERT_TRUE(saved.Save(file.m_strPath, &strError)) << strError;
    // Loading over a different scenario means any memory not read from the file would differ.
    CUnitMemories loaded = Scenario("current");
    ASSERT_TRUE(loaded.Load(file.m_strPath, &strError)) << strError;
    EXPECT_TRUE(loaded == saved);
}

// A file written before the board's flashes were simulated ends after the hardware record.
TEST(OkiStateFileTest, AnOlderFileLeavesTheBoardsFlashesAsTheyAre)
{
    const CScratchFile file;
    ASSERT_TRUE(Scenario("outdated").Save(file.m_strPath, nullptr));
    std::ifstream in(file.m_strPath, std::ios::binary);
    std::string strFile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Keeps only the records of the memories before UM_OKI_INTERNAL_FLASH, taking the layout as a
    // 16-byte file header followed by a 12-byte header plus the data for each memory.
    size_t nEnd = 16;
    for (int i = 0; i < UM_OKI_INTERNAL_FLASH; ++i)
        nEnd += 12 + g_aUnitMemoryInfo[i].m_nSize;
    strFile.resize(nEnd);
    // Byte 12 is set to UM_OKI_INTERNAL_FLASH, the number of memory records left, so the header
    // agrees with the cut file.
    strFile[12] = char(UM_OKI_INTERNAL_FLASH);
    std::ofstream(file.m_strPath, std::ios::binary | std::ios::trunc)
        .write(strFile.data(), std::streamsize(strFile.size()));

    CUnitMemories memories = Scenario("current");
    const CUnitMemories before = memories;
    std::string strError;
    ASSERT_TRUE(memories.Load(file.m_strPath, &strError)) << strError;
    // The OKI flashes keep the current scenario's bytes, while a memory before them takes the
    // file's bytes.
    EXPECT_EQ(memories.Bytes(UM_OKI_INTERNAL_FLASH), before.Bytes(UM_OKI_INTERNAL_FLASH));
    EXPECT_EQ(memories.Bytes(UM_OKI_EXTERNAL_FLASH), before.Bytes(UM_OKI_EXTERNAL_FLASH));
    EXPECT_EQ(memories.Bytes(UM_XFLASH), Scenario("outdated").Bytes(UM_XFLASH));
}
