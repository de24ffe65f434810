// Where each DSP image goes in the module's flash, and what its checks say.
#include <gtest/gtest.h>

#include <string>

#include "processors/DspFlash.h"

namespace {
// For each image this holds its start address in the flash, the message for a checksum mismatch,
// and whether programming it erases.
struct CLayoutCase {
    int m_nFlashStart;
    const char* m_pszSumMismatch;
    bool m_bErases;
};

// The table is indexed by image number: core0 starts at 0x210000 and erases, while core1 starts at
// 0x260000 and does not.
const CLayoutCase kLayout[DSP_IMAGE_COUNT] = {
    {0x210000, "DSP FLASH core0 code checksum error...Installation failed", true},
    {0x260000, "DSP FLASH core1 code checksum error...Installation failed", false},
};
}  // namespace

TEST(DspFlashLayout, EachImageHasItsStartItsMessageAndOnlyTheFirstErases)
{
    for (int nImage = 0; nImage < DSP_IMAGE_COUNT; ++nImage) {
        EXPECT_EQ(g_aDspFlashImages[nImage].m_nFlashStart, kLayout[nImage].m_nFlashStart) << nImage;
        // The message is compared as a std::string, so its text counts, not its pointer.
        EXPECT_EQ(std::string(g_aDspFlashImages[nImage].m_pszSumMismatch), kLayout[nImage].m_pszSumMismatch);
        EXPECT_EQ(g_aDspFlashImages[nImage].m_bErases, kLayout[nImage].m_bErases) << nImage;
    }
}
