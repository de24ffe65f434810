// XFlash blocks 2 to 10: resource data of the unit's firmware, opaque to the installer.
#include "processors/images/generator/ImageParts.h"

std::vector<uint8_t> MakeResourceBlock(EImage eImage, const CReleaseParams& params)
{
    CSeededRandom random(params.m_dwSeed, eImage);
    CImageBuilder image(g_aImageInfo[eImage].m_dwLength, 0xFF);
    image.PutRandomBytes(random, image.Length());
    return image.Take();
}
