// Which external flash is fitted, from its identifier, and its sectors.
#include "controllers/ExternalFlashChip.h"

#include "link/ModelTable.h"
#include "processors/ImageCatalogue.h"

const CXFlashChip g_aXFlashChips[XFLASH_CHIP_COUNT] = {
    {"b6bf", 0},
    {"b7bf", 128},
    {"a401", 8},
    {"5d1f", 0},
    {"d51f", 0},
};

// Returns the first entry whose identifier appears anywhere in the reply, so table order decides
// when several match; a listed chip too small for the image and an unknown chip both give 0.
int XFlashSectorsOf(const std::string& strReply)
{
    for (const CXFlashChip& chip : g_aXFlashChips)
        if (Contains(strReply, chip.m_pszIdentifier))
            return chip.m_nSectors;
    return 0;
}

CXFlashGeometry XFlashGeometry(int nSectors)
{
    CXFlashGeometry geometry;
    // The chip is split evenly: with 8 sectors each holds 0x80000 / 8 = 0x10000 bytes, and with
    // 128 sectors 0x1000.
    geometry.m_nSectorBytes = XFLASH_CHIP_BYTES / nSectors;
    geometry.m_nPagesPerSector = geometry.m_nSectorBytes / XFLASH_PAGE_BYTES;
    geometry.m_nLastSector = XFLASH_DATA_PAGES / geometry.m_nPagesPerSector;
    return geometry;
}
