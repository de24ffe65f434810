/*
 * Writes a release's unified video image into the simulated video flash from address 0, and checks
 * whether the flash starts with the catalogue's unified image.
 */
#include "sim/VideoFlashContents.h"

#include <algorithm>

#include "processors/ImageCatalogue.h"

void PutVideoFlash(CUnitMemories& memories, EScenarioFirmware eFirmware)
{
    const std::vector<BYTE> abImage = FirmwareImage(eFirmware, IMG_VIDEO_UNIFIED);
    memories.Put(UM_VIDEO_FLASH, 0, abImage.data(), abImage.size());
}

bool VideoFlashHolds309(const CUnitMemories& memories)
{
    const CCatalogueImage image = CatalogueImage(IMG_VIDEO_UNIFIED);
    const std::vector<BYTE>& abFlash = memories.Bytes(UM_VIDEO_FLASH);
    // A flash shorter than the image is false; bytes past the image are not compared.
    return size_t(image.m_nLength) <= abFlash.size() && std::equal(image.m_pData, image.m_pData + image.m_nLength, abFlash.begin());
}
