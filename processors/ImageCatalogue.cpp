/*
 * Maps an operation's selector and value to one of the embedded images. FindCatalogueEntry scans
 * the table for the selector: an entry that names the value wins wherever it stands, otherwise the
 * selector's catch-all entry (no values) is used, otherwise null. FindCatalogueImage turns the
 * entry into a CCatalogueImage and gives nothing for IMG_NOT_CARRIED. The named lookups below only
 * fix the selector. CatalogueImage takes the bytes from EmbeddedImage and the stored-checksum flag
 * from g_aImageInfo, which StoredChecksumMatches then checks against a freshly computed
 * LinkChecksum.
 */
#include "processors/ImageCatalogue.h"

#include <algorithm>

#include "link/LinkChecksum.h"
#include "processors/images/EmbeddedImages.h"

namespace {
// Each m_nValues must equal the count of its listed values. Motherboard application model 8 finds
// IMG_MB_APP_B, while model 5 falls to the catch-all IMG_MB_APP_A.
const CCatalogueEntry g_aCatalogue[] = {
    {SEL_MB_APPLICATION, 2, {8, 12}, IMG_MB_APP_B, MEM_ATMEGA_FLASH},
    {SEL_MB_APPLICATION, 0, {}, IMG_MB_APP_A, MEM_ATMEGA_FLASH},
    {SEL_MB_EE_LOADER, 2, {8, 12}, IMG_MB_EE_LOADER_B, MEM_ATMEGA_FLASH},
    {SEL_MB_EE_LOADER, 0, {}, IMG_MB_EE_LOADER_A, MEM_ATMEGA_FLASH},
    {SEL_OKI_TARGET, 1, {22}, IMG_OKI_APP_22, MEM_OKI_INTERNAL_FLASH},
    {SEL_OKI_TARGET, 1, {23}, IMG_OKI_APP_23, MEM_OKI_INTERNAL_FLASH},
    {SEL_OKI_TARGET, 1, {24}, IMG_OKI_APP_24, MEM_OKI_INTERNAL_FLASH},
    {SEL_OKI_TARGET, 1, {17}, IMG_OKI_STUB_22, MEM_OKI_INTERNAL_FLASH},
    {SEL_OKI_TARGET, 1, {18}, IMG_OKI_STUB_23_24, MEM_OKI_INTERNAL_FLASH},
    {SEL_OKI_TARGET, 1, {13}, IMG_OKI_BOOT_22, MEM_OKI_EXTERNAL_FLASH},
    {SEL_OKI_TARGET, 1, {14}, IMG_OKI_BOOT_23_24, MEM_OKI_EXTERNAL_FLASH},
    {SEL_OKI_TARGET, 7, {11, 12, 15, 16, 19, 20, 21}, IMG_OKI_PLACEHOLDER, MEM_NONE},
    {SEL_VIDEO_TARGET, 1, {11}, IMG_VIDEO_UNIFIED, MEM_VIDEO_FLASH},
    {SEL_VIDEO_TARGET, 1, {10}, IMG_VIDEO_RAM_CODE, MEM_VIDEO_UC_RAM},
    {SEL_VIDEO_TARGET, 6, {2, 3, 4, 7, 8, 9}, IMG_NOT_CARRIED, MEM_NONE},
    {SEL_CONFIGURATOR, 1, {3}, IMG_CPLD_VERIFY, MEM_CPLD},
    {SEL_CONFIGURATOR, 1, {1}, IMG_CPLD_PROGRAM, MEM_CPLD},
    {SEL_CONFIGURATOR, 2, {0, 2}, IMG_NOT_CARRIED, MEM_FPGA},
    {SEL_DSP_IMAGE, 1, {0}, IMG_DSP_CORE0, MEM_DSP_FLASH},
    {SEL_DSP_IMAGE, 1, {1}, IMG_DSP_CORE1, MEM_DSP_FLASH},
    {SEL_MENU_TEXT, 1, {12}, IMG_MENU_TEXT_B, MEM_XFLASH},
    {SEL_MENU_TEXT, 0, {}, IMG_MENU_TEXT_A, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 1, {2}, IMG_XFLASH_2, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 1, {3}, IMG_XFLASH_3, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 1, {4}, IMG_XFLASH_4, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 1, {5}, IMG_XFLASH_5, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 1, {6}, IMG_XFLASH_6, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 1, {7}, IMG_XFLASH_7, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 1, {8}, IMG_XFLASH_8, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 1, {9}, IMG_XFLASH_9, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 1, {10}, IMG_XFLASH_10, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 1, {11}, IMG_XFLASH_11, MEM_XFLASH},
};

// Only the first m_nValues slots are searched, so the zero-filled unused slots never match a value
// of 0.
bool EntryNames(const CCatalogueEntry& entry, int nValue)
{
    const int* pEnd = entry.m_anValues + entry.m_nValues;
    return std::find(entry.m_anValues, pEnd, nValue) != pEnd;
}
}  // namespace

const CCatalogueEntry* FindCatalogueEntry(ECatalogueSelector eSelector, int nValue)
{
    // Remembered but not returned at once, so a later entry that names the value still wins. If a
    // selector had two catch-alls, the last one would be used.
    const CCatalogueEntry* pOtherwise = nullptr;
    for (const CCatalogueEntry& entry : g_aCatalogue) {
        if (entry.m_eSelector != eSelector)
            continue;
        if (entry.m_nValues == 0)
            pOtherwise = &entry;
        else if (EntryNames(entry, nValue))
            return &entry;
    }
    return pOtherwise;
}

std::optional<CCatalogueImage> FindCatalogueImage(ECatalogueSelector eSelector, int nValue)
{
    const CCatalogueEntry* pEntry = FindCatalogueEntry(eSelector, nValue);
    // Only IMG_NOT_CARRIED gives nothing: a placeholder entry, such as OKI target 11, still yields
    // an image.
    if (pEntry == nullptr || pEntry->m_nImage == IMG_NOT_CARRIED)
        return std::nullopt;
    return CatalogueImage(EImage(pEntry->m_nImage));
}

CCatalogueImage CatalogueImage(EImage eImage)
{
    const CImageBytes bytes = EmbeddedImage(eImage);
    // A stored sum counts only when the build has bytes for the image.
    const bool bStoredSum = bytes.m_pData != nullptr && g_aImageInfo[eImage].m_bStoredSum;
    return {eImage, bytes.m_pData, int(bytes.m_dwLength), bStoredSum, bytes.m_dwStoredSum};
}

CCatalogueImage MotherboardImage(int nModel, int bEELoader)
{
    // Both motherboard selectors end in a catch-all that names an image, so every model code finds
    // one and the dereference has a value.
    return *FindCatalogueImage(bEELoader ? SEL_MB_EE_LOADER : SEL_MB_APPLICATION, nModel);
}

CCatalogueImage MenuTextImage(int nModel)
{
    // The menu-text catch-all covers every model code other than 12.
    return *FindCatalogueImage(SEL_MENU_TEXT, nModel);
}

std::optional<CCatalogueImage> OkiImage(int nTarget)
{
    // Targets 11, 12, 15, 16 and 19 to 21 give the placeholder image, whose memory is MEM_NONE.
    return FindCatalogueImage(SEL_OKI_TARGET, nTarget);
}

std::optional<CCatalogueImage> VideoImage(int nVideoTarget)
{
    // Targets 2 to 4 and 7 to 9 are not carried and give nothing.
    return FindCatalogueImage(SEL_VIDEO_TARGET, nVideoTarget);
}

std::optional<CCatalogueImage> ConfiguratorImage(int nKind)
{
    // Kinds 0 and 2 are not carried and give nothing; kinds 1 and 3 give the CPLD images.
    return FindCatalogueImage(SEL_CONFIGURATOR, nKind);
}

std::optional<CCatalogueImage> DspImage(int nImage)
{
    return FindCatalogueImage(SEL_DSP_IMAGE, nImage);
}

std::optional<CCatalogueImage> XFlashBlock(int nBlock)
{
    return FindCatalogueImage(SEL_XFLASH_BLOCK, nBlock);
}

bool StoredChecksumMatches(const CCatalogueImage& image)
{
    // False when there is no stored word or no data, checked before any checksum is computed.
    return image.m_bStoredSum && image.m_pData != nullptr &&
           LinkChecksum(image.m_pData, size_t(image.m_nLength)) == image.m_dwStoredSum;
}
