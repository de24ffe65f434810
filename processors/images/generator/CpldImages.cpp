// CPLD configurator images: the XSVF verify and programming streams of one design, filled
// with 0xFF to whole 16384-byte blocks.
#include <stdexcept>

#include "processors/images/generator/CpldStreams.h"
#include "processors/images/generator/ImageParts.h"

namespace {
std::vector<uint8_t> CpldStream(EImage eImage, uint32_t dwSeed)
{
#ifdef IMAGEGEN_CPLD_STREAMS_PENDING
    // Until the XSVF stream builder joins the build the images are blank.
    (void)eImage;
    (void)dwSeed;
    return {};
#else
    const CCpldDesign design = MakeCpldDesign(dwSeed);
    return eImage == IMG_CPLD_VERIFY ? BuildCpldVerifyStream(design) : BuildCpldProgramStream(design);
#endif
}
}  // namespace

std::vector<uint8_t> MakeCpldImage(EImage eImage, const CReleaseParams& params)
{
    std::vector<uint8_t> abData = CpldStream(eImage, params.m_dwSeed);
    const size_t nLength = g_aImageInfo[eImage].m_dwLength;
    if (abData.size() > nLength)
        throw std::invalid_argument(std::string(g_aImageInfo[eImage].m_pszName) +
                                    ": XSVF stream longer than the image");
    abData.resize(nLength, 0xFF);
    return abData;
}
