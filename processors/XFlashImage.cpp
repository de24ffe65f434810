// The image of the motherboard external flash: the menu text table from page 0, the other
// blocks from page 512 (a 64 KiB boundary) with a directory page describing them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "link/SerialPort.h"
#include "processors/ImageCatalogue.h"

namespace {
constexpr int XFLASH_BLOCK_ALIGNMENT = 512;  // pages
constexpr int XFLASH_ENTRY_CHARS = 12;
constexpr int XFLASH_FIRST_BLOCK = 2;
constexpr int XFLASH_LAST_BLOCK = 11;

// An entry whose text and terminating zero would run past the directory page is left out:
// past that page lies whatever follows the caller's buffer.
void WriteDirectoryEntry(BYTE* pDirectory, int* pnCursor, int nFirstPage, int nLength)
{
    char szEntry[32];
    const int nChars = std::snprintf(szEntry, sizeof szEntry, "%4x%8x", unsigned(nFirstPage), unsigned(nLength));
    if (*pnCursor >= 0 && *pnCursor + nChars + 1 <= XFLASH_PAGE_BYTES)
        std::memcpy(pDirectory + *pnCursor, szEntry, size_t(nChars) + 1);
    *pnCursor += XFLASH_ENTRY_CHARS;
}
}  // namespace

void CSerialPort::BuildXFlashImage(int* pnPageCount, int nPages, BYTE* pBuffer)
{
    std::memset(pBuffer, 0xFF, size_t(nPages) * XFLASH_PAGE_BYTES);
    std::memset(pBuffer + size_t(nPages) * XFLASH_PAGE_BYTES, 0, XFLASH_PAGE_BYTES);
    *pnPageCount = 0;
    int nCursor = 0;
    const CCatalogueImage menu = MenuTextImage(m_nModel);
    AddXFlashBlock(pnPageCount, &nCursor, nPages, pBuffer, XFLASH_PLAIN, menu.m_pData, menu.m_nLength);
    *pnPageCount = (*pnPageCount + XFLASH_BLOCK_ALIGNMENT - 1) / XFLASH_BLOCK_ALIGNMENT * XFLASH_BLOCK_ALIGNMENT;
    for (int nBlock = XFLASH_FIRST_BLOCK; nBlock <= XFLASH_LAST_BLOCK; ++nBlock) {
        const CCatalogueImage block = *XFlashBlock(nBlock);
        // Block 11 is AVR code, kept in the external flash with its words' bytes exchanged.
        const int nSwap = nBlock == XFLASH_LAST_BLOCK ? XFLASH_SWAP_BYTES : 0;
        AddXFlashBlock(pnPageCount, &nCursor, nPages, pBuffer, XFLASH_DIRECTORY_ENTRY | nSwap,
                       block.m_pData, block.m_nLength);
    }
}

void CSerialPort::AddXFlashBlock(int* pnPageCount, int* pnDirCursor, int nPages, BYTE* pBuffer,
                                 int nFlags, const BYTE* pData, int nLength)
{
    std::vector<BYTE> abBlock(pData, pData + std::max(nLength, 0));
    if (nFlags & XFLASH_SWAP_BYTES)
        for (size_t i = 0; i + 1 < abBlock.size(); i += 2)
            std::swap(abBlock[i], abBlock[i + 1]);
    if (nFlags & XFLASH_DIRECTORY_ENTRY)
        WriteDirectoryEntry(pBuffer + size_t(nPages) * XFLASH_PAGE_BYTES, pnDirCursor, *pnPageCount, nLength);
    // Pages past the limit are counted but not stored.
    for (size_t nAt = 0; nAt < abBlock.size(); nAt += XFLASH_PAGE_BYTES, ++*pnPageCount) {
        if (*pnPageCount < 0 || *pnPageCount >= nPages)
            continue;
        BYTE* pPage = pBuffer + size_t(*pnPageCount) * XFLASH_PAGE_BYTES;
        const size_t nBytes = std::min(abBlock.size() - nAt, size_t(XFLASH_PAGE_BYTES));
        std::memcpy(pPage, abBlock.data() + nAt, nBytes);
        std::memset(pPage + nBytes, 0xFF, XFLASH_PAGE_BYTES - nBytes);
    }
}
