#include "processors/images/generator/ImageGenerator.h"

#include "link/LinkChecksum.h"
#include "processors/images/generator/ImageParts.h"

namespace {
constexpr ImageMaker* g_apfnMakers[IMG_COUNT] = {
    MakeAvrApplication, MakeAvrApplication,                      // motherboard application
    MakeAvrEeLoader,    MakeAvrEeLoader,                         // motherboard EE loader
    MakeOkiApplication, MakeOkiApplication, MakeOkiApplication,  // OKI applications
    MakeOkiBootStub,    MakeOkiBootStub,                         // OKI boot stubs
    MakeOkiBootLoader,  MakeOkiBootLoader,                       // OKI boot loaders
    MakePlaceholder,                                             // OKI placeholder
    MakeVideoUnified,   MakeVideoRamCode,                        // video processor
    MakeCpldImage,      MakeCpldImage,                           // CPLD verify, programming
    MakeDspCode,        MakeDspCode,                             // DSP cores 0 and 1
    MakeMenuText,       MakeMenuText,                            // XFlash block 1, sets A, B
    MakeResourceBlock,  MakeResourceBlock, MakeResourceBlock,    // XFlash blocks 2 to 10
    MakeResourceBlock,  MakeResourceBlock, MakeResourceBlock,
    MakeResourceBlock,  MakeResourceBlock, MakeResourceBlock,
    MakeAvrXFlashCode,                                           // XFlash block 11
};
}  // namespace

CReleaseParams CReleaseParams::Release309()
{
    CReleaseParams params;
    params.m_dwSeed = g_dwRelease309Seed;
    for (int i = 0; i < VT_COUNT; ++i)
        params.m_astrTexts[size_t(i)] = g_apszRelease309Texts[i];
    return params;
}

std::vector<CGeneratedImage> GenerateReleaseImages(const CReleaseParams& params)
{
    BuildLinkChecksumTable();
    std::vector<CGeneratedImage> images(IMG_COUNT);
    for (int i = 0; i < IMG_COUNT; ++i) {
        const EImage eImage = EImage(i);
        CGeneratedImage& image = images[size_t(i)];
        image.m_abData = g_apfnMakers[i](eImage, params);
        // The placeholder's stored word is 0, which its two zero bytes never sum to.
        if (g_aImageInfo[i].m_bStoredSum && eImage != IMG_OKI_PLACEHOLDER)
            image.m_dwStoredSum = LinkChecksum(image.m_abData.data(), image.m_abData.size());
    }
    return images;
}
