/*
 * These tests check that catalogue lookups by selector and value pick the expected image, length,
 * stored-sum flag and target memory, against a table written independently of the code's own. The
 * named lookup helpers are checked against the same selections. Each image's stored checksum is
 * checked against the link checksum, and a single changed byte must break it. The two-byte
 * placeholders and an id past the table must never pass. The embedded bytes and sums must equal
 * what the image generator produces for the release 309 parameters, along with that release's
 * version texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "link/LinkChecksum.h"
#include "processors/ImageCatalogue.h"
#include "processors/images/generator/ImageGenerator.h"

namespace {
// This marks a selection that must yield no image.
constexpr int NONE = -1;

// m_eMemory is the memory of the catalogue entry, which can exist without an image. Configurator
// values 0 and 2, for example, have an FPGA entry but no bytes. MEM_NONE stands for no entry.
struct CSelection {
    ECatalogueSelector m_eSelector;
    int m_nValue;
    int m_nImage;  // EImage, or NONE when the lookup must find nothing
    int m_nLength;
    bool m_bStoredSum;
    EImageMemory m_eMemory;
};

// The catalogue as the installer's operations select from it, written from the product's
// image list rather than from the code's table.
const CSelection g_aSelections[] = {
    {SEL_MB_APPLICATION, 0, IMG_MB_APP_A, 180736, true, MEM_ATMEGA_FLASH},
    {SEL_MB_APPLICATION, 7, IMG_MB_APP_A, 180736, true, MEM_ATMEGA_FLASH},
    {SEL_MB_APPLICATION, 8, IMG_MB_APP_B, 180736, true, MEM_ATMEGA_FLASH},
    {SEL_MB_APPLICATION, 11, IMG_MB_APP_A, 180736, true, MEM_ATMEGA_FLASH},
    {SEL_MB_APPLICATION, 12, IMG_MB_APP_B, 180736, true, MEM_ATMEGA_FLASH},
    {SEL_MB_APPLICATION, 13, IMG_MB_APP_A, 180736, true, MEM_ATMEGA_FLASH},
    {SEL_MB_EE_LOADER, 0, IMG_MB_EE_LOADER_A, 14336, true, MEM_ATMEGA_FLASH},
    {SEL_MB_EE_LOADER, 8, IMG_MB_EE_LOADER_B, 14848, true, MEM_ATMEGA_FLASH},
    {SEL_MB_EE_LOADER, 10, IMG_MB_EE_LOADER_A, 14336, true, MEM_ATMEGA_FLASH},
    {SEL_MB_EE_LOADER, 12, IMG_MB_EE_LOADER_B, 14848, true, MEM_ATMEGA_FLASH},
    {SEL_OKI_TARGET, 22, IMG_OKI_APP_22, 247808, true, MEM_OKI_INTERNAL_FLASH},
    {SEL_OKI_TARGET, 23, IMG_OKI_APP_23, 243712, true, MEM_OKI_INTERNAL_FLASH},
    {SEL_OKI_TARGET, 24, IMG_OKI_APP_24, 333824, true, MEM_OKI_INTERNAL_FLASH},
    {SEL_OKI_TARGET, 17, IMG_OKI_STUB_22, 2048, true, MEM_OKI_INTERNAL_FLASH},
    {SEL_OKI_TARGET, 18, IMG_OKI_STUB_23_24, 2048, true, MEM_OKI_INTERNAL_FLASH},
    {SEL_OKI_TARGET, 13, IMG_OKI_BOOT_22, 24576, true, MEM_OKI_EXTERNAL_FLASH},
    {SEL_OKI_TARGET, 14, IMG_OKI_BOOT_23_24, 24576, true, MEM_OKI_EXTERNAL_FLASH},
    {SEL_OKI_TARGET, 11, IMG_OKI_PLACEHOLDER, 2, true, MEM_NONE},
    {SEL_OKI_TARGET, 12, IMG_OKI_PLACEHOLDER, 2, true, MEM_NONE},
    {SEL_OKI_TARGET, 15, IMG_OKI_PLACEHOLDER, 2, true, MEM_NONE},
    {SEL_OKI_TARGET, 16, IMG_OKI_PLACEHOLDER, 2, true, MEM_NONE},
    {SEL_OKI_TARGET, 19, IMG_OKI_PLACEHOLDER, 2, true, MEM_NONE},
    {SEL_OKI_TARGET, 20, IMG_OKI_PLACEHOLDER, 2, true, MEM_NONE},
    {SEL_OKI_TARGET, 21, IMG_OKI_PLACEHOLDER, 2, true, MEM_NONE},
    {SEL_OKI_TARGET, 10, NONE, 0, false, MEM_NONE},
    {SEL_OKI_TARGET, 25, NONE, 0, false, MEM_NONE},
    {SEL_VIDEO_TARGET, 11, IMG_VIDEO_UNIFIED, 2622976, false, MEM_VIDEO_FLASH},
    {SEL_VIDEO_TARGET, 10, IMG_VIDEO_RAM_CODE, 14336, false, MEM_VIDEO_UC_RAM},
    {SEL_VIDEO_TARGET, 2, NONE, 0, false, MEM_NONE},
    {SEL_VIDEO_TARGET, 3, NONE, 0, false, MEM_NONE},
    {SEL_VIDEO_TARGET, 4, NONE, 0, false, MEM_NONE},
    {SEL_VIDEO_TARGET, 7, NONE, 0, false, MEM_NONE},
    {SEL_VIDEO_TARGET, 8, NONE, 0, false, MEM_NONE},
    {SEL_VIDEO_TARGET, 9, NONE, 0, false, MEM_NONE},
    {SEL_CONFIGURATOR, 3, IMG_CPLD_VERIFY, 32768, false, MEM_CPLD},
    {SEL_CONFIGURATOR, 1, IMG_CPLD_PROGRAM, 49152, false, MEM_CPLD},
    {SEL_CONFIGURATOR, 0, NONE, 0, false, MEM_FPGA},
    {SEL_CONFIGURATOR, 2, NONE, 0, false, MEM_FPGA},
    {SEL_CONFIGURATOR, 4, NONE, 0, false, MEM_NONE},
    {SEL_DSP_IMAGE, 0, IMG_DSP_CORE0, 335360, true, MEM_DSP_FLASH},
    {SEL_DSP_IMAGE, 1, IMG_DSP_CORE1, 67584, true, MEM_DSP_FLASH},
    {SEL_DSP_IMAGE, 2, NONE, 0, false, MEM_NONE},
    {SEL_MENU_TEXT, 0, IMG_MENU_TEXT_A, 14448, false, MEM_XFLASH},
    {SEL_MENU_TEXT, 8, IMG_MENU_TEXT_A, 14448, false, MEM_XFLASH},
    {SEL_MENU_TEXT, 12, IMG_MENU_TEXT_B, 14448, false, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 2, IMG_XFLASH_2, 618, false, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 3, IMG_XFLASH_3, 10932, false, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 4, IMG_XFLASH_4, 13470, false, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 5, IMG_XFLASH_5, 216, false, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 6, IMG_XFLASH_6, 1566, false, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 7, IMG_XFLASH_7, 17766, false, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 8, IMG_XFLASH_8, 4224, false, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 9, IMG_XFLASH_9, 114372, false, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 10, IMG_XFLASH_10, 804, false, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 11, IMG_XFLASH_11, 2688, false, MEM_XFLASH},
    {SEL_XFLASH_BLOCK, 1, NONE, 0, false, MEM_NONE},
    {SEL_XFLASH_BLOCK, 12, NONE, 0, false, MEM_NONE},
};

// Google Test uses this to name a failing parameter by selector and value instead of dumping its
// bytes.
void PrintTo(const CSelection& c, std::ostream* pOut)
{
    *pOut << "selector " << c.m_eSelector << " value " << c.m_nValue;
}

class ImageSelection : public testing::TestWithParam<CSelection> {};

TEST_P(ImageSelection, FindsTheImageOfTheSelector)
{
    const CSelection& c = GetParam();
    const std::optional<CCatalogueImage> image = FindCatalogueImage(c.m_eSelector, c.m_nValue);
    // The entry and the image are looked up separately, so an entry without an image is still
    // checked for its memory.
    const CCatalogueEntry* pEntry = FindCatalogueEntry(c.m_eSelector, c.m_nValue);
    EXPECT_EQ(pEntry == nullptr ? MEM_NONE : pEntry->m_eMemory, c.m_eMemory);
    // ASSERT stops the test here, so the image is never dereferenced when it is absent.
    ASSERT_EQ(image.has_value(), c.m_nImage != NONE);
    if (!image)
        return;
    EXPECT_EQ(image->m_eImage, c.m_nImage);
    EXPECT_EQ(image->m_nLength, c.m_nLength);
    EXPECT_EQ(image->m_bStoredSum, c.m_bStoredSum);
    EXPECT_NE(image->m_pData, nullptr);
}

std::string SelectionName(const testing::TestParamInfo<CSelection>& info)
{
    // The array is indexed by the selector's enum value, so its order must follow
    // ECatalogueSelector. {SEL_OKI_TARGET, 22} becomes "OkiTarget22", and each selector and value
    // pair in the table is unique, as Google Test requires of names.
    const char* const apszSelectors[] = {"MbApplication", "MbEeLoader", "OkiTarget", "VideoTarget",
                                         "Configurator", "DspImage", "MenuText", "XFlashBlock"};
    return apszSelectors[info.param.m_eSelector] + std::to_string(info.param.m_nValue);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ImageSelection, testing::ValuesIn(g_aSelections), SelectionName);

TEST(ImageCatalogue, NamedLookupsFollowTheOperationsSelectors)
{
    // The second argument picks the application (0) or the EE loader (1). Model 8 takes set B for
    // both, while model 3 takes loader A.
    EXPECT_EQ(MotherboardImage(8, 0).m_eImage, IMG_MB_APP_B);
    EXPECT_EQ(MotherboardImage(8, 1).m_eImage, IMG_MB_EE_LOADER_B);
    EXPECT_EQ(MotherboardImage(3, 1).m_eImage, IMG_MB_EE_LOADER_A);
    // Model 8 takes motherboard set B but menu text set A; only 12 takes both sets B.
    EXPECT_EQ(MenuTextImage(8).m_eImage, IMG_MENU_TEXT_A);
    EXPECT_EQ(MenuTextImage(12).m_eImage, IMG_MENU_TEXT_B);
    // Target 21 has a placeholder image, which is found like any other.
    EXPECT_EQ(OkiImage(21)->m_eImage, IMG_OKI_PLACEHOLDER);
    EXPECT_FALSE(VideoImage(7).has_value());
    // Configurator 0 has an entry but no image, so the lookup is empty.
    EXPECT_FALSE(ConfiguratorImage(0).has_value());
    EXPECT_EQ(DspImage(1)->m_eImage, IMG_DSP_CORE1);
    EXPECT_EQ(XFlashBlock(11)->m_nLength, 2688);
}

TEST(ImageCatalogue, EveryStoredChecksumIsTheLinkChecksum)
{
    for (int i = 0; i < IMG_COUNT; ++i) {
        const CCatalogueImage image = CatalogueImage(EImage(i));
        // Every image with a stored sum must match it, except the placeholder, which carries the
        // flag but never matches.
        const bool bCarriesSum = g_aImageInfo[i].m_bStoredSum && i != IMG_OKI_PLACEHOLDER;
        EXPECT_EQ(StoredChecksumMatches(image), bCarriesSum) << g_aImageInfo[i].m_pszName;
    }
}

TEST(ImageCatalogue, AChangedByteBreaksTheChecksum)
{
    for (EImage eImage : {IMG_MB_APP_A, IMG_OKI_STUB_22, IMG_OKI_APP_24, IMG_DSP_CORE1}) {
        const CCatalogueImage image = CatalogueImage(eImage);
        // The catalogue bytes are not modified: the changes go to a copy that the changed image
        // points at.
        std::vector<uint8_t> abCopy(image.m_pData, image.m_pData + image.m_nLength);
        CCatalogueImage changed = image;
        changed.m_pData = abCopy.data();
        // Flipping the lowest bit at the first, middle and last byte, and restoring each one,
        // covers both ends of the checksum range.
        for (size_t nAt : {size_t(0), abCopy.size() / 2, abCopy.size() - 1}) {
            abCopy[nAt] ^= 0x01;
            EXPECT_FALSE(StoredChecksumMatches(changed)) << g_aImageInfo[eImage].m_pszName << " @" << nAt;
            abCopy[nAt] ^= 0x01;
        }
        // After all the restores the copy must match again, which shows the mismatches came from
        // the flips alone.
        EXPECT_TRUE(StoredChecksumMatches(changed));
    }
}

TEST(ImageCatalogue, PlaceholdersAreTwoZeroBytesThatNeverPass)
{
    // These are the seven targets that the selection table maps to the placeholder.
    for (int nTarget : {11, 12, 15, 16, 19, 20, 21}) {
        const CCatalogueImage image = *OkiImage(nTarget);
        ASSERT_EQ(image.m_nLength, 2);
        EXPECT_EQ(image.m_pData[0], 0);
        EXPECT_EQ(image.m_pData[1], 0);
        EXPECT_EQ(image.m_dwStoredSum, 0u);
        // The stored sum is zero and the flag is set, yet the check still fails.
        EXPECT_FALSE(StoredChecksumMatches(image)) << nTarget;
    }
}

TEST(ImageCatalogue, AnIdOutsideTheTableHasNoBytes)
{
    // IMG_COUNT is one past the last id, and the lookup gives null bytes and a zero length instead
    // of reading past the table.
    const CCatalogueImage image = CatalogueImage(EImage(IMG_COUNT));
    EXPECT_EQ(image.m_pData, nullptr);
    EXPECT_EQ(image.m_nLength, 0);
    EXPECT_FALSE(StoredChecksumMatches(image));
}

TEST(ImageCatalogue, EmbeddedImagesAreThoseOfRelease309)
{
    const std::vector<CGeneratedImage> generated = GenerateReleaseImages(CReleaseParams::Release309());
    for (int i = 0; i < IMG_COUNT; ++i) {
        const CCatalogueImage image = CatalogueImage(EImage(i));
        // The generated list is indexed by image id, so its order must follow EImage.
        const CGeneratedImage& expected = generated[size_t(i)];
        // ASSERT on the length comes first, so memcmp never reads past either buffer.
        ASSERT_EQ(size_t(image.m_nLength), expected.m_abData.size()) << g_aImageInfo[i].m_pszName;
        EXPECT_EQ(std::memcmp(image.m_pData, expected.m_abData.data(), expected.m_abData.size()), 0)
            << g_aImageInfo[i].m_pszName;
        EXPECT_EQ(image.m_dwStoredSum, expected.m_dwStoredSum) << g_aImageInfo[i].m_pszName;
    }
}

TEST(ImageCatalogue, Release309VersionTexts)
{
    // The third text's trailing space is part of the expected text.
    const char* const apszExpected[VT_COUNT] = {
        "Ziduruzer T2v v3.09",      "Ziduruzer T2v 3D v3.09",    "Ziduruzer T2v EEPROM Prog v1.01 ",
        "fw GF9452 NEW OSD v3.04b", "fw GF9452v NEW OSD v3.00",  "fw GF9452v4 NEW OSD v3.00",
        "DVB BOOT EXT GF9452v v0.27", "DVB BOOT EXT GF9452v v0.28",
    };
    for (int i = 0; i < VT_COUNT; ++i)
        EXPECT_STREQ(g_apszRelease309Texts[i], apszExpected[i]);
}
}  // namespace
