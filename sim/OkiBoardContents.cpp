/*
 * Builds what a board's internal and external flash hold after an install: a generated internal
 * boot loader, plus a plan of which images go where. OkiPlan picks the variant's application, stub
 * and loader images, trims the application to the blocks it uses and builds a load table from
 * them. PutOkiBoard writes the internal loader first, because the plan reads that loader's banner,
 * then the stub and application, and with a current loader also the table and new loader in
 * external flash. The two Holds309 checks rebuild the plan for SF_RELEASE_309 and compare the
 * memories with it.
 */
#include "sim/OkiBoardContents.h"

#include <algorithm>
#include <cstdio>

#include "processors/images/generator/ImageParts.h"
#include "sim/OkiFlashLayout.h"

namespace {
constexpr uint32_t kArmLdrPcVector = 0xE59FF018;  // LDR PC, [PC, #0x18]
constexpr int kArmVectors = 8;
// The internal boot loader keeps its protection setting and banner after the vectors.
constexpr size_t kProtectionOffset = 0x40;
constexpr size_t kBannerOffset = 0x44;
constexpr size_t kInternalLoaderCodeBytes = 16 * 1024;
constexpr uint32_t kInternalLoaderSeed = 0x0B0070C8u;
constexpr int kCurrentLoaderHundredths = 24;  // 0.24: GF9452v boards need no new loader
// OKI_BLOCK_BYTES counts bytes, while the application scan counts 16-bit half-words.
constexpr size_t kHalfWordsPerBlock = OKI_BLOCK_BYTES / 2;
constexpr size_t kNewLoaderSectorBytes = 65536;

struct COkiFamily {
    int m_nVariant;
    EImage m_eApplication;
    EImage m_eStub;
    EImage m_eLoader;
};
// Variants 23 and 24 share one stub and one loader image.
constexpr COkiFamily g_aOkiFamilies[] = {
    {22, IMG_OKI_APP_22, IMG_OKI_STUB_22, IMG_OKI_BOOT_22},
    {23, IMG_OKI_APP_23, IMG_OKI_STUB_23_24, IMG_OKI_BOOT_23_24},
    {24, IMG_OKI_APP_24, IMG_OKI_STUB_23_24, IMG_OKI_BOOT_23_24},
};

int BoardVariant(const CUnitMemories& memories)
{
    return memories.At(UM_HARDWARE, UNIT_HW_VIDEO_VARIANT);
}

// A board of another variant is taken as the GF9452v board it most resembles.
const COkiFamily& Family(int nVariant)
{
    auto it = std::find_if(std::begin(g_aOkiFamilies), std::end(g_aOkiFamilies),
                           [nVariant](const COkiFamily& family) { return family.m_nVariant == nVariant; });
    // g_aOkiFamilies[1] is the variant 23 row.
    return it == std::end(g_aOkiFamilies) ? g_aOkiFamilies[1] : *it;
}

// The version after the banner's last " v", in hundredths; 0 when it has none.
int BannerHundredths(const std::string& strBanner)
{
    const size_t nAt = strBanner.rfind(" v");
    int nWhole = 0, nFraction = 0;
    // Both fields must be read: " v0.19" gives 0 and 19, so 19 hundredths; a banner without " v"
    // or without a point gives 0.
    if (nAt == std::string::npos || std::sscanf(strBanner.c_str() + nAt + 2, "%d.%2d", &nWhole, &nFraction) != 2)
        return 0;
    return nWhole * 100 + nFraction;
}

uint16_t HalfWord(const std::vector<BYTE>& ab, size_t nIndex)
{
    // Little-endian: the low byte comes first.
    return uint16_t(ab[2 * nIndex] | ab[2 * nIndex + 1] << 8);
}

// The installer's range: from the first block holding code, never below the boot stub's
// block (nor onto it when the board takes a boot stub), to the block of the last half-word
// in use.
void PlanApplicationBlocks(COkiPlan& plan)
{
    const std::vector<BYTE>& ab = plan.m_abApplication;
    const size_t nHalfWords = ab.size() / 2;
    size_t nLeading = 0;
    // Leading erased half-words (0xFFFF) are skipped to find where the code starts.
    while (nLeading < nHalfWords && HalfWord(ab, nLeading) == 0xFFFF)
        ++nLeading;
    size_t nFirst = nLeading / kHalfWordsPerBlock;
    if (!plan.m_bNewLoader && nFirst < size_t(OKI_STUB_BLOCK))
        nFirst = OKI_STUB_BLOCK;
    else if (nFirst < size_t(OKI_STUB_BLOCK + 1))
        nFirst = OKI_STUB_BLOCK + 1;
    size_t nLast = nHalfWords - 1;
    while (nLast > 1 && HalfWord(ab, nLast) == 0xFFFF)
        --nLast;
    const size_t nLastBlock = nLast / kHalfWordsPerBlock;
    plan.m_nFirstBlock = nFirst;
    // When the code ends below the start block, no block is planned and m_nBlocks is 0.
    plan.m_nBlocks = nLastBlock >= nFirst ? nLastBlock - nFirst + 1 : 0;
}

size_t SectorOffset(int nSector)
{
    // Only the byte offset of the external flash sector is used.
    COkiFlashArea area{};
    OkiBlockArea(UM_OKI_EXTERNAL_FLASH, nSector, &area);
    return area.m_nOffset;
}

void PlanLoadTable(COkiPlan& plan, const std::vector<BYTE>& abLoaderImage)
{
    std::vector<COkiLoadEntry> aEntries;
    // A board taking the new loader gets the stub and new loader entries ahead of the
    // application's block range, which is always the last entry.
    if (plan.m_bNewLoader) {
        aEntries.push_back(OkiLoadEntry(OKI_INTERNAL_BASE + OKI_STUB_BLOCK * OKI_BLOCK_BYTES, plan.m_abStub.data(),
                                        plan.m_abStub.size()));
        // This entry covers the unpadded loader image, not the sector-sized copy kept in
        // m_abLoader.
        aEntries.push_back(OkiLoadEntry(uint32_t(OKI_EXTERNAL_BASE + SectorOffset(OKI_NEW_LOADER_SECTOR)),
                                        abLoaderImage.data(), abLoaderImage.size()));
    }
    const size_t nOffset = plan.m_nFirstBlock * OKI_BLOCK_BYTES;
    // The source starts at the same offset into the application image as the target does in
    // internal flash, so image offsets equal flash offsets.
    aEntries.push_back(OkiLoadEntry(uint32_t(OKI_INTERNAL_BASE + nOffset), plan.m_abApplication.data() + nOffset,
                                    plan.m_nBlocks * OKI_BLOCK_BYTES));
    plan.m_abTable = OkiLoadTable(aEntries);
}

// The memory holds abExpected at nOffset.
bool HoldsAt(const CUnitMemories& memories, EUnitMemory eMemory, size_t nOffset, const BYTE* pExpected, size_t nLength)
{
    const std::vector<BYTE>& ab = memories.Bytes(eMemory);
    // The bounds check comes first, so a memory too short for the range reads as not holding it.
    return nOffset + nLength <= ab.size() &&
           std::equal(pExpected, pExpected + nLength, ab.begin() + std::ptrdiff_t(nOffset));
}
}  // namespace

const char* OkiChipName(int nVariant)
{
    return nVariant == 22 ? "GF9452" : "GF9452v";
}

std::vector<BYTE> OkiInternalLoader(int nVariant, bool bCurrent)
{
    CSeededRandom random(kInternalLoaderSeed, uint32_t(nVariant));
    CImageBuilder image(OKI_INTERNAL_LOADER_BLOCKS * OKI_BLOCK_BYTES, 0xFF);
    // Each LDR PC,[PC,#0x18] loads from its own address + 8 + 0x18: vector 0 at 0x00 reads the
    // word at 0x20, the first of the eight targets written next.
    for (int i = 0; i < kArmVectors; ++i)
        image.Put32(kArmLdrPcVector);
    for (int i = 0; i < kArmVectors; ++i)
        image.Put32(0x100 + random.Below(0x1000) * 4);
    // After 16 words this lands at 0x40 (kProtectionOffset), with the banner right after it at
    // 0x44 (kBannerOffset).
    image.Put32(bCurrent ? OKI_PROTECT_LOADER : OKI_PROTECT_BLOCKS);
    // " v0.24" reads back as 24, equal to kCurrentLoaderHundredths, so only variant 22 then still
    // needs the new loader; " v0.19" reads as 19 and does.
    image.PutText(std::string("DVB BOOT ") + OkiChipName(nVariant) + (bCurrent ? " v0.24" : " v0.19"));
    image.AlignTo(4);
    image.PutRandomBytes(random, kInternalLoaderCodeBytes);
    return image.Take();
}

std::string OkiInternalBanner(const CUnitMemories& memories)
{
    const std::vector<BYTE>& ab = memories.Bytes(UM_OKI_INTERNAL_FLASH);
    return OkiBannerIn(ab.data(), OKI_INTERNAL_LOADER_BLOCKS * OKI_BLOCK_BYTES);
}

EOkiProtection OkiProtectionSetting(const CUnitMemories& memories)
{
    return EOkiProtection(memories.At(UM_OKI_INTERNAL_FLASH, kProtectionOffset) & 3);
}

bool OkiBoardNeedsNewLoader(const CUnitMemories& memories)
{
    // Variant 22 always takes the new loader, whatever its banner says.
    return BoardVariant(memories) == 22 || BannerHundredths(OkiInternalBanner(memories)) < kCurrentLoaderHundredths;
}

COkiPlan OkiPlan(const CUnitMemories& memories, EScenarioFirmware eFirmware)
{
    const COkiFamily& family = Family(BoardVariant(memories));
    COkiPlan plan;
    plan.m_bNewLoader = OkiBoardNeedsNewLoader(memories);
    plan.m_abApplication = FirmwareImage(eFirmware, family.m_eApplication);
    plan.m_abStub = FirmwareImage(eFirmware, family.m_eStub);
    const std::vector<BYTE> abLoaderImage = FirmwareImage(eFirmware, family.m_eLoader);
    plan.m_abLoader = abLoaderImage;
    // The copy written to flash is padded with 0xFF to a whole 65536-byte sector.
    plan.m_abLoader.resize(kNewLoaderSectorBytes, 0xFF);
    PlanApplicationBlocks(plan);
    PlanLoadTable(plan, abLoaderImage);
    return plan;
}

void PutOkiBoard(CUnitMemories& memories, EScenarioFirmware eFirmware, bool bLoaderUpToDate)
{
    const int nVariant = BoardVariant(memories);
    const std::vector<BYTE> abInternalLoader = OkiInternalLoader(nVariant, bLoaderUpToDate);
    memories.Put(UM_OKI_INTERNAL_FLASH, 0, abInternalLoader.data(), abInternalLoader.size());
    // The plan is made only after the internal loader is written, because whether the board needs
    // the new loader is read from that loader's banner.
    const COkiPlan plan = OkiPlan(memories, eFirmware);
    // The stub block is written whether or not the plan takes the new loader.
    memories.Put(UM_OKI_INTERNAL_FLASH, OKI_STUB_BLOCK * OKI_BLOCK_BYTES, plan.m_abStub.data(), plan.m_abStub.size());
    const size_t nOffset = plan.m_nFirstBlock * OKI_BLOCK_BYTES;
    memories.Put(UM_OKI_INTERNAL_FLASH, nOffset, plan.m_abApplication.data() + nOffset,
                 plan.m_nBlocks * OKI_BLOCK_BYTES);
    // With an outdated loader the external flash is left as it was.
    if (!bLoaderUpToDate)
        return;
    memories.Put(UM_OKI_EXTERNAL_FLASH, SectorOffset(OKI_TABLE_SECTOR), plan.m_abTable.data(), plan.m_abTable.size());
    memories.Put(UM_OKI_EXTERNAL_FLASH, SectorOffset(OKI_NEW_LOADER_SECTOR), plan.m_abLoader.data(),
                 plan.m_abLoader.size());
}

// The application's blocks and, on a board that takes one, the boot stub.
bool OkiInternalHolds309(const CUnitMemories& memories)
{
    // The plan is rebuilt from the memories, so the check follows the board's own variant and
    // loader banner.
    const COkiPlan plan = OkiPlan(memories, SF_RELEASE_309);
    const size_t nOffset = plan.m_nFirstBlock * OKI_BLOCK_BYTES;
    return HoldsAt(memories, UM_OKI_INTERNAL_FLASH, nOffset, plan.m_abApplication.data() + nOffset,
                   plan.m_nBlocks * OKI_BLOCK_BYTES) &&
           (!plan.m_bNewLoader || HoldsAt(memories, UM_OKI_INTERNAL_FLASH, OKI_STUB_BLOCK * OKI_BLOCK_BYTES,
                                          plan.m_abStub.data(), plan.m_abStub.size()));
}

// The load table and, on a board that takes one, the new boot loader.
bool OkiExternalHolds309(const CUnitMemories& memories)
{
    const COkiPlan plan = OkiPlan(memories, SF_RELEASE_309);
    return HoldsAt(memories, UM_OKI_EXTERNAL_FLASH, SectorOffset(OKI_TABLE_SECTOR), plan.m_abTable.data(),
                   plan.m_abTable.size()) &&
           (!plan.m_bNewLoader || HoldsAt(memories, UM_OKI_EXTERNAL_FLASH, SectorOffset(OKI_NEW_LOADER_SECTOR),
                                          plan.m_abLoader.data(), plan.m_abLoader.size()));
}
