// The three areas of the OKI controller's flash that an installation writes: the new boot
// loader's sector, the boot stub's block and the application's blocks.
#include <algorithm>
#include <iterator>
#include <vector>

#include "controllers/OkiFlash.h"
#include "controllers/ProgressSteps.h"
#include "link/HardwareFlags.h"

const COkiAreaInfo g_aOkiAreas[OKI_AREA_COUNT] = {
    {OKI_AREA_NEW_LOADER, 11, 14, OKI_LOADER_SECTOR, OKI_LOADER_SECTOR_BYTES, 1, false,
     "OKI external boot code checksum error...Installation failed", "Failed to program OKI external FLASH",
     "OKI external FLASH Boot area programmed"},
    {OKI_AREA_BOOT_STUB, 15, 18, OKI_STUB_AREA_BLOCK, OKI_FLASH_BLOCK_BYTES, 0, true,
     "OKI boot stub application code checksum error...Installation failed",
     "Failed to program OKI internal FLASH boot stub", "OKI internal FLASH Boot stub application area programmed"},
    {OKI_AREA_APPLICATION, 19, 24, 0, 0, 0, true, "OKI code checksum error...Installation failed",
     "Failed to program OKI internal FLASH", "OKI internal FLASH programmed"},
};

namespace {
// The block after the boot stub's: where an application starts on a board whose boot stub
// the installer writes.
constexpr int kFirstBlockAfterStub = OKI_STUB_AREA_BLOCK + 1;

bool IsBlank(const BYTE* pImage, int nHalfWord)
{
    return pImage[2 * nHalfWord] == 0xFF && pImage[2 * nHalfWord + 1] == 0xFF;
}

// Whole blocks, the last one filled with blank cells.
std::vector<BYTE> BlockPadded(const CCatalogueImage& image)
{
    std::vector<BYTE> ab(image.m_pData, image.m_pData + image.m_nLength);
    const size_t nBlocks = (ab.size() + OKI_FLASH_BLOCK_BYTES - 1) / OKI_FLASH_BLOCK_BYTES;
    ab.resize(nBlocks * OKI_FLASH_BLOCK_BYTES, 0xFF);
    return ab;
}

bool NeedsNewLoader(const CSerialPort& port)
{
    return (port.m_wHardwareFlags & HWF_NEEDS_NEW_LOADER) != 0;
}

int FailArea(const COkiAreaInfo& area, std::string* status)
{
    *status = area.m_pszFailed;
    return 0;
}

int ProgramApplication(CSerialPort& port, const COkiAreaInfo& area, const CCatalogueImage& image,
                       std::string* status, CProgCtrl* pProgress)
{
    const std::vector<BYTE> abImage = BlockPadded(image);
    const bool bNeedsNewLoader = NeedsNewLoader(port);
    const COkiBlockRange blocks = OkiApplicationBlocks(abImage.data(), int(abImage.size()), bNeedsNewLoader);
    // An image with no code past the boot loader's blocks would leave an empty application.
    if (blocks.m_nCount == 0)
        return FailArea(area, status);
    StartProgress(pProgress, blocks.m_nCount + 1);
    const unsigned nOffset = unsigned(blocks.m_nFirst) * OKI_FLASH_BLOCK_BYTES;
    const unsigned nLength = unsigned(blocks.m_nCount) * OKI_FLASH_BLOCK_BYTES;
    if (!port.ProgramOKIFlashRange(nOffset, abImage.data(), nLength, pProgress))
        return FailArea(area, status);
    COkiLoadTable table;
    if (bNeedsNewLoader)
        table.AddLoaderEntries(OkiLoaderTargets(port.m_wHardwareFlags));
    table.Add(OKI_INTERNAL_FLASH_ADDRESS + nOffset, abImage.data() + nOffset, int(nLength));
    if (!WriteOkiLoadTable(port, table, status))
        return 0;
    SetProgress(pProgress, blocks.m_nCount + 1);
    return 1;
}

// The boot stub's block or the new boot loader's sector, blank past the image.
int ProgramSingleBlock(CSerialPort& port, const COkiAreaInfo& area, int nTarget, const CCatalogueImage& image,
                       std::string* status, CProgCtrl* pProgress)
{
    if (image.m_nLength > area.m_nBytes)
        return FailArea(area, status);
    std::vector<BYTE> abBlock(size_t(area.m_nBytes), 0xFF);
    std::copy(image.m_pData, image.m_pData + image.m_nLength, abBlock.begin());
    StartProgress(pProgress, 1);
    if (!port.ProgramOKIFlashBlock(area.m_nBlock, area.m_nBytes, abBlock.data(), area.m_bExternal))
        return FailArea(area, status);
    if (nTarget != OKI_TARGET_LOADER_WITH_TABLE)
        return 1;
    // The table must describe what was just written: the images of GF9452v boards.
    COkiLoadTable table;
    table.AddLoaderEntries(OkiLoaderTargets(HWF_GF9452V));
    if (!WriteOkiLoadTable(port, table, status))
        return 0;
    SetProgress(pProgress, 1);
    return 1;
}
}  // namespace

const COkiAreaInfo* FindOkiArea(int nTarget)
{
    const auto it = std::find_if(std::begin(g_aOkiAreas), std::end(g_aOkiAreas), [nTarget](const COkiAreaInfo& area) {
        return nTarget >= area.m_nFirstTarget && nTarget <= area.m_nLastTarget;
    });
    return it == std::end(g_aOkiAreas) ? nullptr : &*it;
}

COkiBlockRange OkiApplicationBlocks(const BYTE* pImage, int nLength, bool bNeedsNewLoader)
{
    const int nHalfWords = nLength / 2;
    int nLeading = 0;
    while (nLeading < nHalfWords && IsBlank(pImage, nLeading))
        ++nLeading;
    int nFirst = nLeading / OKI_HALF_WORDS_PER_BLOCK;
    // A start on the boot stub's block itself moves past it, flag or not.
    if (!bNeedsNewLoader && nFirst < OKI_STUB_AREA_BLOCK)
        nFirst = OKI_STUB_AREA_BLOCK;
    else if (nFirst < kFirstBlockAfterStub)
        nFirst = kFirstBlockAfterStub;
    int nLast = nHalfWords - 1;
    while (nLast > 0 && IsBlank(pImage, nLast))
        --nLast;
    const int nLastBlock = nLast / OKI_HALF_WORDS_PER_BLOCK;
    return COkiBlockRange{nFirst, std::max(nLastBlock - nFirst + 1, 0)};
}

int ProgramOkiArea(CSerialPort& port, const COkiAreaInfo& area, int nTarget, const CCatalogueImage& image,
                   std::string* status, CProgCtrl* pProgress)
{
    if (area.m_eArea == OKI_AREA_APPLICATION)
        return ProgramApplication(port, area, image, status, pProgress);
    return ProgramSingleBlock(port, area, nTarget, image, status, pProgress);
}
