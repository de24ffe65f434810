// CPLD configurator images: the XSVF verify and programming streams of one design, filled
// with 0xFF to whole 16384-byte blocks.
#include <stdexcept>

#include "processors/images/generator/CpldStreams.h"
#include "processors/images/generator/ImageParts.h"

std::vector<uint8_t> MakeCpldImage(EImage eImage, const CReleaseParams& params)
{
    const CCpldDesign design = MakeCpldDesign(params.m_dwSeed);
    std::vector<uint8_t> abData = eImage == IMG_CPLD_VERIFY ? BuildCpldVerifyStream(design)
                                                            : BuildCpldProgramStream(design);
    const size_t nLength = g_aImageInfo[eImage].m_dwLength;
    if (abData.size() > nLength)
        throw std::invalid_argument(std::string(g_aImageInfo[eImage].m_pszName) +
                                    ": XSVF stream longer than the image");
    abData.resize(nLength, 0xFF);
    return abData;
}
