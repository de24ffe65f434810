// The tables and image arithmetic behind ProgramOKIFlash: areas by target, where an
// application starts and ends, protection states, boot loader images by board, load table.
#include <gtest/gtest.h>

#include <vector>

#include "controllers/OkiFlash.h"
#include "link/HardwareFlags.h"
#include "sim/OkiFlashLayout.h"

namespace {
// Each case pairs a target with the area FindOkiArea must report, with -1 standing for a null
// result, so both the mapping and the gaps beyond each end are checked.
struct CAreaCase {
    int m_nTarget;
    int m_nArea;  // an EOkiArea, or -1 for none
};
// These are the end targets of each run: 11 and 14 for the new loader, 15 and 18 for the boot
// stub, 19 and 24 for the application. Targets 10 and 25, just outside, must find no area.
const CAreaCase kAreaCases[] = {
    {10, -1}, {11, OKI_AREA_NEW_LOADER}, {14, OKI_AREA_NEW_LOADER}, {15, OKI_AREA_BOOT_STUB},
    {18, OKI_AREA_BOOT_STUB}, {19, OKI_AREA_APPLICATION}, {24, OKI_AREA_APPLICATION}, {25, -1},
};
}  // namespace

TEST(OkiFlashAreasTest, EachTargetNamesItsArea)
{
    for (const CAreaCase& c : kAreaCases) {
        const COkiAreaInfo* pArea = FindOkiArea(c.m_nTarget);
        // A null pointer is folded into -1 so that one comparison covers both found and missing
        // areas. The target is streamed so that a failure names its case.
        EXPECT_EQ(pArea == nullptr ? -1 : int(pArea->m_eArea), c.m_nArea) << "target " << c.m_nTarget;
    }
}

TEST(OkiFlashAreasTest, SingleBlockAreasAreTheStubBlockAndTheLoaderSector)
{
    // Dereferenced without a check because target 13 lies inside the new-loader run that the table
    // above expects to be found.
    const COkiAreaInfo& loader = *FindOkiArea(13);
    // The loader area is a single 65536-byte sector at block 38, marked external.
    EXPECT_EQ(loader.m_nBlock, 38);
    EXPECT_EQ(loader.m_nBytes, 65536);
    EXPECT_EQ(loader.m_bExternal, 1);
    EXPECT_FALSE(loader.m_bReadsProtection);
    // Target 17 lies in the boot-stub run. Its area is the single 2048-byte block 12 in internal
    // flash, and it is the only area checked here as reading the protection state.
    const COkiAreaInfo& stub = *FindOkiArea(17);
    EXPECT_EQ(stub.m_nBlock, 12);
    EXPECT_EQ(stub.m_nBytes, 2048);
    EXPECT_EQ(stub.m_bExternal, 0);
    EXPECT_TRUE(stub.m_bReadsProtection);
}

namespace {
// An image of nBlocks blocks, blank but for the half-words from nFirstCode to nLastCode.
std::vector<BYTE> ImageWithCode(int nBlocks, int nFirstCode, int nLastCode)
{
    // Every byte starts at 0xFF, the blank value, so only the half-words marked below count as
    // code.
    std::vector<BYTE> ab(size_t(nBlocks) * OKI_FLASH_BLOCK_BYTES, 0xFF);
    for (int i = nFirstCode; i <= nLastCode; ++i)
        ab[size_t(2 * i)] = 0x12;
    return ab;
}

// Both code bounds are half-word indexes and are inclusive. m_nFirst and m_nCount are the block
// range OkiApplicationBlocks must return.
struct CStartCase {
    int m_nFirstCode;  // half-word
    int m_nLastCode;
    bool m_bNeedsNewLoader;
    int m_nFirst;
    int m_nCount;
};
// Half-words per block, so k * kHalf is the first half-word of block k and k * kHalf - 1 is the
// last of block k - 1.
constexpr int kHalf = OKI_HALF_WORDS_PER_BLOCK;
// The last block is the one holding the last code half-word. So 20 * kHalf and 20 * kHalf + kHalf
// - 1 both end at block 20, and 16..30 gives 15 blocks. Without the flag, code from block 5 starts
// at 12, giving 12..20 = 9 blocks. With the flag it starts at 13, giving 8 blocks.
const CStartCase kStartCases[] = {
    {5 * kHalf, 20 * kHalf, false, 12, 9},  // code in the boot loader's blocks starts at the stub's block
    {5 * kHalf, 20 * kHalf, true, 13, 8},
    {12 * kHalf, 20 * kHalf, false, 13, 8},  // exactly the stub's block: past it either way
    {12 * kHalf, 20 * kHalf, true, 13, 8},
    {13 * kHalf, 20 * kHalf + kHalf - 1, false, 13, 8},
    {13 * kHalf - 1, 20 * kHalf, true, 13, 8},  // leading blanks cover 12 blocks and a bit
    {16 * kHalf + 7, 30 * kHalf + 3, true, 16, 15},
};
}  // namespace

TEST(OkiFlashAreasTest, ApplicationBlocksFromFirstCodeClampedToLastCode)
{
    for (const CStartCase& c : kStartCases) {
        // Forty blocks, so every case's code lies inside the image.
        const std::vector<BYTE> ab = ImageWithCode(40, c.m_nFirstCode, c.m_nLastCode);
        const COkiBlockRange range = OkiApplicationBlocks(ab.data(), int(ab.size()), c.m_bNeedsNewLoader);
        EXPECT_EQ(range.m_nFirst, c.m_nFirst) << c.m_nFirstCode << (c.m_bNeedsNewLoader ? " flag set" : "");
        EXPECT_EQ(range.m_nCount, c.m_nCount) << c.m_nFirstCode << " to " << c.m_nLastCode;
    }
}

TEST(OkiFlashAreasTest, BlankImageHasNothingToWrite)
{
    // Forty blocks, all blank.
    const std::vector<BYTE> ab(40 * OKI_FLASH_BLOCK_BYTES, 0xFF);
    // Only the count is checked; m_nFirst of an empty range is left open.
    EXPECT_EQ(OkiApplicationBlocks(ab.data(), int(ab.size()), false).m_nCount, 0);
}

TEST(OkiFlashAreasTest, ReleaseApplicationsStartAtBlock13)
{
    // OkiImage's result is dereferenced, so targets 22 to 24 must be in the catalogue.
    for (int nTarget : {22, 23, 24}) {
        const CCatalogueImage image = *OkiImage(nTarget);
        for (bool bFlag : {false, true})
            EXPECT_EQ(OkiApplicationBlocks(image.m_pData, image.m_nLength, bFlag).m_nFirst, 13) << nTarget;
    }
}

TEST(OkiFlashAreasTest, ProtectStatesOnlyThreeAndNoneAreAcceptedAsTheyAre)
{
    // States 0, 3 and 4 are accepted, 2 and 6 are lifted, and 1, 7 and 15 are refused.
    const struct {
        int m_nState;
        EProtectStep m_eStep;
    } kCases[] = {
        {0, EProtectStep::Accept}, {1, EProtectStep::Refuse}, {2, EProtectStep::Lift},  {3, EProtectStep::Accept},
        {4, EProtectStep::Accept}, {6, EProtectStep::Lift},   {7, EProtectStep::Refuse}, {15, EProtectStep::Refuse},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(OkiProtectStep(c.m_nState), c.m_eStep) << "state " << c.m_nState;
}

TEST(OkiFlashAreasTest, LoaderImagesFollowTheNewestVideoProcessorFlag)
{
    // The stub target is four above the loader target in every pair. With HWF_GF9452V and
    // HWF_GF9452 both set, the V flag decides, giving 18 and 14. HWF_GF9452 with the new-loader
    // flag gives 17 and 13, HWF_GF9351 gives 16 and 12, and the new-loader flag alone gives 15 and
    // 11.
    const struct {
        uint16_t m_wFlags;
        int m_nStub;
        int m_nLoader;
    } kCases[] = {
        {HWF_GF9452V | HWF_GF9452, 18, 14},
        {HWF_GF9452 | HWF_NEEDS_NEW_LOADER, 17, 13},
        {HWF_GF9351, 16, 12},
        {HWF_NEEDS_NEW_LOADER, 15, 11},
    };
    for (const auto& c : kCases) {
        const COkiLoaderTargets targets = OkiLoaderTargets(c.m_wFlags);
        EXPECT_EQ(targets.m_nStubTarget, c.m_nStub) << std::hex << c.m_wFlags;
        EXPECT_EQ(targets.m_nLoaderTarget, c.m_nLoader) << std::hex << c.m_wFlags;
    }
}

TEST(OkiFlashAreasTest, LoadTableIsTheBootChainsLayout)
{
    // Targets 18 and 14 are the images OkiLoaderTargets(HWF_GF9452V) names, per the previous test.
    const CCatalogueImage stub = *OkiImage(18);
    const CCatalogueImage loader = *OkiImage(14);
    const std::vector<BYTE> abApplication(6 * OKI_FLASH_BLOCK_BYTES, 0x5A);
    COkiLoadTable table;
    // AddLoaderEntries puts the stub and loader entries first, so the application entry added
    // after them comes third.
    table.AddLoaderEntries(OkiLoaderTargets(HWF_GF9452V));
    table.Add(0xC8006800, abApplication.data(), int(abApplication.size()));

    // 0xC8006800 - 0xC8006000 = 0x800 = 2048, so the application follows the stub's 2048 bytes
    // directly. The loader address ends in 0x1F0000, the loader sector's offset used in the
    // simulation test.
    const std::vector<BYTE> abExpected = OkiLoadTable({
        OkiLoadEntry(0xC8006000, stub.m_pData, 2048),
        OkiLoadEntry(0xCC1F0000, loader.m_pData, 24576),
        OkiLoadEntry(0xC8006800, abApplication.data(), abApplication.size()),
    });
    EXPECT_EQ(table.Bytes(), abExpected);
    // 8192 bytes is the length the block test uses for the table sector at external block 0.
    EXPECT_EQ(table.Bytes().size(), 8192u);
}
