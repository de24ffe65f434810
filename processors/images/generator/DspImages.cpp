// DSP56720 code images: one 24-bit DSP word per little-endian 32-bit cell, top byte 0,
// blank flash 0xFFFFFF.
#include "processors/images/generator/ImageParts.h"

namespace {
constexpr uint32_t DSP_BLANK = 0x00FFFFFF;
constexpr uint32_t DSP_LEADER[2] = {0xAA55AA, 0x55AA55};
// The installer programs and checksums the image up to its last non-blank word raised to a
// multiple of 128 words; a blank tail shorter than that keeps it the whole image, so the
// stored checksum is the same by either count.
constexpr uint32_t DSP_MAX_BLANK_WORDS = 127;
}  // namespace

std::vector<uint8_t> MakeDspCode(EImage eImage, const CReleaseParams& params)
{
    CSeededRandom random(params.m_dwSeed, eImage);
    CImageBuilder image(g_aImageInfo[eImage].m_dwLength, 0x00);
    const size_t nCodeEnd = image.Length() - 4 * random.Between(1, DSP_MAX_BLANK_WORDS);
    for (uint32_t dw : DSP_LEADER)
        image.Put32(dw);
    while (image.Position() < nCodeEnd)
        image.Put32(uint32_t(random.Below(DSP_BLANK)));
    while (image.Position() < image.Length())
        image.Put32(DSP_BLANK);
    return image.Take();
}
