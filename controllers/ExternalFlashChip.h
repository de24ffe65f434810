#pragma once
// The motherboard external flash chips the "dei" reply may name, and how the XFlash image
// lies on the one fitted: a 512 KiB flash in equal sectors.
#include <string>

struct CXFlashChip {
    const char* m_pszIdentifier;  // found anywhere in the reply
    int m_nSectors;               // 0: too small for the image
};
constexpr int XFLASH_CHIP_COUNT = 5;
// Tried in this order; a reply naming none of them is refused too.
extern const CXFlashChip g_aXFlashChips[XFLASH_CHIP_COUNT];
constexpr int XFLASH_CHIP_BYTES = 0x80000;

// The result characters of a page write: done, or no complete reply.
constexpr char XFLASH_PAGE_DONE = 'S';
constexpr char XFLASH_PAGE_NO_REPLY = 'R';

// The sector count of the chip the reply names; 0 when it is refused.
int XFlashSectorsOf(const std::string& strReply);

struct CXFlashGeometry {
    int m_nSectorBytes;
    int m_nPagesPerSector;
    int m_nLastSector;  // the one holding the directory page; 0..this covers the image
};
CXFlashGeometry XFlashGeometry(int nSectors);
