// One load through the boot loader to the video processor: the length announced, the data
// in U frames of 8192 bytes, the start command after the first, a handshake after each,
// and the result line at the end.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "controllers/OkiBootLoaderLink.h"
#include "controllers/ProgressSteps.h"
#include "link/AskAndWait.h"
#include "link/HardwareFlags.h"
#include "processors/VideoFlash.h"
#include "processors/VideoLoaderLink.h"

namespace {
constexpr UINT kLengthTimeoutMs = 100;
constexpr int kFrameAttempts = 3;
constexpr UINT kBootModeTimeoutMs = 100;
constexpr UINT kResetTimeoutMs = 20000;
constexpr UINT kStartTimeoutMs = 5000;
constexpr UINT kHandshakeTimeoutMs = 75000;
constexpr UINT kResultTimeoutMs = 5000;
constexpr int kResultBytes = 9;
// A result line this short holds no "%8x" field.
constexpr size_t kShortestResult = 8;
constexpr unsigned kUnreadableResult = 0xFF;

// The programmer's boot: only where the board's boot loader is new enough to serve it.
bool ProgrammerBootsFromHost(const CSerialPort& port)
{
    const uint16_t wFlags = port.m_wHardwareFlags;
    return (wFlags & HWF_NEW_LOADER) != 0 || (wFlags & HWF_NEEDS_NEW_LOADER) == 0;
}

// Boot mode and reset for the programmer, then the start command; false with the message.
bool StartVideoLoad(CSerialPort& port, const CVideoTarget& target, int nAddress, std::string* status)
{
    if (target.m_nTarget == VIDEO_TARGET_PROGRAMMER && ProgrammerBootsFromHost(port)) {
        if ((port.m_wHardwareFlags & (HWF_GF9351 | HWF_GF9452 | HWF_GF9452V)) != 0 &&
            !OkiLoaderAcknowledges(port, "G1\n", kBootModeTimeoutMs)) {
            *status = "Video processor boot mode setting failed";
            return false;
        }
        std::string strReply;
        if (!OkiLoaderAcknowledges(port, "j\n", kResetTimeoutMs, &strReply)) {
            *status = "Video processor reset failed : " + strReply;
            return false;
        }
    }
    WaitUnit(port, "dwbv1\n", 50);
    if (!OkiLoaderAcknowledges(port, VideoCommand(target.m_pszStartFormat, unsigned(nAddress)), kStartTimeoutMs)) {
        *status = "Video processor FLASH programming start failed";
        return false;
    }
    return true;
}

// The code of a result line; a line too short for the field, or without a number, is 0xFF.
unsigned ResultCode(const char* pszLine)
{
    unsigned nCode = kUnreadableResult;
    if (std::strlen(pszLine) < kShortestResult || std::sscanf(pszLine, "%8x", &nCode) != 1)
        return kUnreadableResult;
    return nCode;
}

int ReadLoadResult(CSerialPort& port, const char* pszName, std::string* status, CProgCtrl* pProgress)
{
    char szLine[kResultBytes + 1] = {};
    if (!port.ReadReplyLine(kResultTimeoutMs, szLine, kResultBytes)) {
        *status = std::string(pszName) + " programming failed";
        return FailVideoOperation(port, pProgress);
    }
    const unsigned nCode = ResultCode(szLine);
    if (nCode != 0) {
        char szStatus[COMMAND_BUFFER_SIZE + 1];
        CSerialPort::FormatCommand(szStatus, "%s programming failed (error code =0x%x)", pszName, nCode);
        *status = szStatus;
        return FailVideoOperation(port, pProgress);
    }
    *status = pszName;
    return 1;
}
}  // namespace

int CSerialPort::LoadVideoProcessorImage(int nTarget, int nAddress, int nLength, const BYTE* pData,
                                         std::string* status, CProgCtrl* pProgress)
{
    const CVideoTarget* pTarget = FindVideoTarget(nTarget);
    if (!pTarget || nLength <= 0) {
        *status = "Error no code to upload";
        return FailVideoOperation(*this, pProgress);
    }
    const int nChunks = (nLength + VIDEO_CHUNK_BYTES - 1) / VIDEO_CHUNK_BYTES;
    StartProgress(pProgress, nChunks);
    if (!OkiLoaderAcknowledges(*this, VideoCommand("L%8x\n", unsigned(nLength)), kLengthTimeoutMs)) {
        *status = "Error loader won't accept upload length";
        ClosePort();
        return 0;
    }
    for (int i = 0; i < nChunks; ++i) {
        if (i > 0)
            WaitUnit(*this, "dwbv1\n", 100);
        const int nOffset = i * VIDEO_CHUNK_BYTES;
        const int nChunk = std::min(VIDEO_CHUNK_BYTES, nLength - nOffset);
        int nAttempt = 0;
        while (nAttempt < kFrameAttempts && !UploadVideoBlock(nChunk, pData + nOffset))
            ++nAttempt;
        if (nAttempt == kFrameAttempts) {
            *status = "Video processor FLASH data transfer failed";
            ClosePort();
            return 0;
        }
        if (i == 0 && !StartVideoLoad(*this, *pTarget, nAddress, status))
            return FailVideoOperation(*this, pProgress);
        SetProgress(pProgress, i);
        if (ReadOkiLoaderHandshake(*this, kHandshakeTimeoutMs).find("n\n") == std::string::npos)
            break;
        // The image has no more data: a unit that asks for it has lost count.
        if (i == nChunks - 1) {
            *status = std::string(pTarget->m_pszName) + " programming failed: more data asked for than the image holds";
            return FailVideoOperation(*this, pProgress);
        }
    }
    const int bOk = ReadLoadResult(*this, pTarget->m_pszName, status, pProgress);
    if (bOk)
        SetProgress(pProgress, nChunks);
    return bOk;
}

int CSerialPort::UploadVideoBlock(int nLength, const BYTE* pData)
{
    if (nLength < 0)
        return 0;
    std::vector<uint8_t> abFrame(size_t(nLength) + VIDEO_FRAME_OVERHEAD);
    FormatCommand(reinterpret_cast<char*>(abFrame.data()), "U%8x;", unsigned(nLength));
    std::copy_n(pData, nLength, abFrame.begin() + 10);
    PutU32LE(abFrame.data() + 10 + nLength, LinkChecksum(pData, nLength));
    return SendFrame(abFrame.data(), int(abFrame.size()), UINT(nLength) * 100 / 32);
}
