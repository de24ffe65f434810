// The video processor's flash compared with an image by the checksums of its 512-byte blocks.
#include <cstdio>

#include "controllers/OkiBootLoaderLink.h"
#include "controllers/ProgressSteps.h"
#include "link/AskAndWait.h"
#include "processors/VideoFlash.h"
#include "processors/VideoLoaderLink.h"

namespace {
constexpr UINT kChecksumTimeoutMs = 800;
constexpr int kChecksumReplySize = 5;

// False with the message in *status; the flash's checksum otherwise.
bool ReadBlockChecksum(CSerialPort& port, const char* pszName, int nAddress, uint16_t* pwChecksum,
                       std::string* status)
{
    // Sent before every block read, not once per check.
    WaitUnit(port, "dwbv1\n", 50);
    std::string strReply;
    // A refusal or any reply without a number reads no checksum at all.
    unsigned short wChecksum = 0;
    // The loader is asked for "v7" and the block's address in eight hex digits, and the reply is
    // read as one hexadecimal 16-bit value.
    if (AskOkiLoaderFor(port, VideoCommand("v7%8x\n", unsigned(nAddress)), kChecksumTimeoutMs, kChecksumReplySize,
                       &strReply) &&
        std::sscanf(strReply.c_str(), "%hx", &wChecksum) == 1) {
        *pwChecksum = wChecksum;
        return true;
    }
    *status = std::string(pszName) + " checksum read failed at " + VideoCommand("%8x\n", unsigned(nAddress));
    return false;
}
}  // namespace

int CSerialPort::CheckVideoFlashChecksums(int nTarget, int nAddress, int nLength, const BYTE* pData,
                                          std::string* status, CProgCtrl* pProgress)
{
    const CVideoTarget* pTarget = FindVideoTarget(nTarget);
    const char* pszName = pTarget ? pTarget->m_pszName : "";
    // Rounded up: 1000 bytes make two blocks, and VideoBlockChecksum counts the second block's
    // last 24 bytes as erased.
    const int nBlocks = (nLength + VIDEO_BLOCK_BYTES - 1) / VIDEO_BLOCK_BYTES;
    StartProgress(pProgress, nBlocks);
    for (int i = 0; i < nBlocks; ++i) {
        // The flash address starts at nAddress but the image offset starts at 0, because pData
        // holds only this range.
        const int nBlockAddress = nAddress + i * VIDEO_BLOCK_BYTES;
        uint16_t wChecksum = 0;
        if (!ReadBlockChecksum(*this, pszName, nBlockAddress, &wChecksum, status))
            return FailVideoOperation(*this, pProgress);
        if (wChecksum != VideoBlockChecksum(pData, nLength, i * VIDEO_BLOCK_BYTES)) {
            *status = std::string(pszName) + " checksum verify failed at " +
                      VideoCommand("%8x\n", unsigned(nBlockAddress));
            return FailVideoOperation(*this, pProgress);
        }
        // Progress counts the blocks done after each one; the final step to nBlocks comes after
        // the loop.
        SetProgress(pProgress, i);
    }
    *status = pszName;
    SetProgress(pProgress, nBlocks);
    return 1;
}
