/*
 * Checks image generation from release parameters: the same parameters give identical data and
 * stored sums, every image has its catalogue length, another seed changes every unit the installer
 * compares by checksum, the release texts end up inside, and an oversize text is rejected. The
 * fixture generates the 3.09 release and an older parameter set once for the whole suite into
 * static vectors indexed by EImage. The TEST_F cases share these vectors; the ImageGeneratorInput
 * test builds its own parameters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "ImageFixture.h"
#include "processors/images/generator/ImageGenerator.h"

namespace {
// A second release with its own seed and texts, listed in EVersionText order so the VT_ constants
// index them. A trailing space stays part of a text.
CReleaseParams OlderRelease()
{
    CReleaseParams params;
    params.m_dwSeed = 0x03050305u;
    params.m_astrTexts = {"Ziduruzer T2v v3.05",        "Ziduruzer T2v 3D v3.05",
                          "Ziduruzer T2v EEPROM Prog v1.00 ", "fw GF9452 NEW OSD v3.01",
                          "fw GF9452v NEW OSD v2.91",   "fw GF9452v4 NEW OSD v2.91",
                          "DVB BOOT EXT GF9452v v0.25", "DVB BOOT EXT GF9452v v0.26"};
    return params;
}

class ImageGenerator : public testing::Test {
protected:
    // Runs once before the suite's first test, so both releases are generated only once.
    static void SetUpTestSuite()
    {
        s_current = GenerateReleaseImages(CReleaseParams::Release309());
        s_older = GenerateReleaseImages(OlderRelease());
    }
    static std::vector<CGeneratedImage> s_current;
    static std::vector<CGeneratedImage> s_older;
};
std::vector<CGeneratedImage> ImageGenerator::s_current;
std::vector<CGeneratedImage> ImageGenerator::s_older;

TEST_F(ImageGenerator, SameParametersGiveTheSameImages)
{
    // A fresh generation must match the stored one byte for byte and in its stored checksum.
    const std::vector<CGeneratedImage> again = GenerateReleaseImages(CReleaseParams::Release309());
    for (int i = 0; i < IMG_COUNT; ++i) {
        EXPECT_EQ(again[size_t(i)].m_abData, s_current[size_t(i)].m_abData) << g_aImageInfo[i].m_pszName;
        EXPECT_EQ(again[size_t(i)].m_dwStoredSum, s_current[size_t(i)].m_dwStoredSum);
    }
}

TEST_F(ImageGenerator, EveryImageHasItsCatalogueLength)
{
    for (const std::vector<CGeneratedImage>* pRelease : {&s_current, &s_older})
        for (int i = 0; i < IMG_COUNT; ++i)
            EXPECT_EQ((*pRelease)[size_t(i)].m_abData.size(), g_aImageInfo[i].m_dwLength)
                << g_aImageInfo[i].m_pszName;
}

// The installer compares these units by checksum; each must differ for another release
// to be written everywhere.
struct CUnitCase {
    EImage m_eImage;
    size_t m_nUnit;   // bytes
    size_t m_nFirst;  // first unit that must differ
};

// Each entry gives an image's unit size in bytes and the first unit that must differ. The OKI
// applications start at unit 13 because their first 13 blocks are blank in both releases.
const CUnitCase g_aUnitCases[] = {
    {IMG_MENU_TEXT_A, 128, 0},       {IMG_MENU_TEXT_B, 128, 0},     {IMG_XFLASH_2, 128, 0},
    {IMG_XFLASH_3, 128, 0},          {IMG_XFLASH_4, 128, 0},        {IMG_XFLASH_5, 128, 0},
    {IMG_XFLASH_6, 128, 0},          {IMG_XFLASH_7, 128, 0},        {IMG_XFLASH_8, 128, 0},
    {IMG_XFLASH_9, 128, 0},          {IMG_XFLASH_10, 128, 0},       {IMG_XFLASH_11, 128, 0},
    {IMG_OKI_APP_22, 2048, 13},      {IMG_OKI_APP_23, 2048, 13},    {IMG_OKI_APP_24, 2048, 13},
    {IMG_OKI_STUB_22, 2048, 0},      {IMG_OKI_STUB_23_24, 2048, 0}, {IMG_OKI_BOOT_22, 65536, 0},
    {IMG_OKI_BOOT_23_24, 65536, 0},  {IMG_DSP_CORE0, 8192, 0},      {IMG_DSP_CORE1, 8192, 0},
    {IMG_VIDEO_UNIFIED, 512, 0},     {IMG_VIDEO_RAM_CODE, 8192, 0}, {IMG_MB_APP_A, 180736, 0},
    {IMG_MB_APP_B, 180736, 0},       {IMG_MB_EE_LOADER_A, 14336, 0}, {IMG_MB_EE_LOADER_B, 14848, 0},
};

TEST_F(ImageGenerator, AnotherSeedChangesEveryUnitTheInstallerCompares)
{
    for (const CUnitCase& c : g_aUnitCases) {
        const std::vector<uint8_t>& a = s_current[c.m_eImage].m_abData;
        const std::vector<uint8_t>& b = s_older[c.m_eImage].m_abData;
        // Starts at byte m_nFirst times m_nUnit; for an OKI application that is 13 × 2048 = 26624.
        // nEnd clips a last unit that is shorter than the unit size.
        for (size_t nAt = c.m_nFirst * c.m_nUnit; nAt < a.size(); nAt += c.m_nUnit) {
            const size_t nEnd = std::min(a.size(), nAt + c.m_nUnit);
            // Both releases have the catalogue length, so indexing b in step with a stays in
            // range.
            EXPECT_FALSE(std::equal(a.begin() + long(nAt), a.begin() + long(nEnd), b.begin() + long(nAt)))
                << g_aImageInfo[c.m_eImage].m_pszName << " unit at " << nAt;
        }
    }
}

TEST_F(ImageGenerator, TheReleaseTextsGoInside)
{
    const CReleaseParams older = OlderRelease();
    // The older release's application must hold its own text and must not hold the 3.09 one.
    const std::vector<uint8_t>& app = s_older[IMG_MB_APP_B].m_abData;
    EXPECT_TRUE(HoldsText(app.data(), app.size(), older.m_astrTexts[VT_MB_APP]));
    EXPECT_FALSE(HoldsText(app.data(), app.size(), g_apszRelease309Texts[VT_MB_APP]));
    const std::vector<uint8_t>& boot = s_older[IMG_OKI_BOOT_23_24].m_abData;
    EXPECT_TRUE(HoldsText(boot.data(), boot.size(), older.m_astrTexts[VT_OKI_BOOT_23_24]));
    const std::vector<uint8_t>& oki = s_older[IMG_OKI_APP_24].m_abData;
    EXPECT_TRUE(HoldsText(oki.data(), oki.size(), older.m_astrTexts[VT_OKI_APP_24]));
}

TEST(ImageGeneratorInput, AVersionTextTooLongForItsImageIsRefused)
{
    CReleaseParams params = CReleaseParams::Release309();
    // A 20000-character text cannot fit in the loader image. Generation must throw
    // std::invalid_argument with "does not fit" in its message.
    params.m_astrTexts[VT_EE_LOADER] = std::string(20000, 'x');
    try {
        GenerateReleaseImages(params);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("does not fit"), std::string::npos) << e.what();
    }
}
}  // namespace
