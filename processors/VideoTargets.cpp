/*
 * Looks up video flash targets by id in a fixed table, and sums one block of an image as 16-bit
 * little-endian words.
 */
#include <algorithm>
#include <iterator>

#include "processors/VideoFlash.h"

namespace {
const CVideoTarget g_aVideoTargets[] = {
    {VIDEO_TARGET_PROGRAMMER, "Video processor uC RAM", "z%8x\n", VIDEO_PROGRAMMER_ADDRESS},
    {VIDEO_TARGET_UNIFIED, "Video processor unified UC and OSD FLASH", "Y%8x\n", 0},
};
}  // namespace

const CVideoTarget* FindVideoTarget(int nTarget)
{
    auto it = std::find_if(std::begin(g_aVideoTargets), std::end(g_aVideoTargets),
                           [nTarget](const CVideoTarget& target) { return target.m_nTarget == nTarget; });
    // An unknown id gives nullptr, which LoadVideoProcessorImage reports as no code to upload.
    return it == std::end(g_aVideoTargets) ? nullptr : it;
}

uint16_t VideoBlockChecksum(const BYTE* pData, int nLength, int nOffset)
{
    uint32_t dwSum = 0;
    for (int i = nOffset; i < nOffset + VIDEO_BLOCK_BYTES; i += 2) {
        // Bytes past nLength count as blank 0xFF, so a last odd byte b sums as b | 0xFF00.
        const uint32_t dwLow = i < nLength ? pData[i] : 0xFF;
        const uint32_t dwHigh = i + 1 < nLength ? pData[i + 1] : 0xFF;
        dwSum += dwLow | dwHigh << 8;
    }
    // Only the low 16 bits of the sum are kept.
    return uint16_t(dwSum);
}
