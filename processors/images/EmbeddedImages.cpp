/*
 * Builds each embedded image from its offset, length and stored-sum words in the index table.
 */
#include "processors/images/EmbeddedImages.h"

// Defined in EmbeddedImages.S from the generated files.
extern "C" const uint8_t g_abImageBlob[];
extern "C" const uint8_t g_abImageIndex[];

namespace {
uint32_t IndexWord(int nImage, int nWord)
{
    // For example, image 2's word 1 starts at byte 4*(2*3+1) = 28.
    const uint8_t* p = g_abImageIndex + 4 * (nImage * IMAGE_INDEX_WORDS + nWord);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

CImageBytes EmbeddedImage(EImage eImage)
{
    // An out-of-range id gives null data and zero length.
    if (eImage < 0 || eImage >= IMG_COUNT)
        return {};
    return {g_abImageBlob + IndexWord(eImage, 0), IndexWord(eImage, 1), IndexWord(eImage, 2)};
}
