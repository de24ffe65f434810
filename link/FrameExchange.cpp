// Binary frames for the video board and the short byte exchanges of the ISP loader.
#include <algorithm>
#include <cstring>

#include "link/SerialPort.h"

namespace {
constexpr int kFrameWakeDelayMs = 100;
constexpr int kCRAttempts = 4;
constexpr int kCheckCRSends = 3;

DWORD OneByte()
{
    return 1;
}

// Frames go out with two stop bits; after the reply CTS output flow control is off too.
bool SetFrameLineSettings(CSerialPort& port, bool bCtsOff)
{
    // Only the stop bits and CTS flow are changed; all other current settings are kept. Without an
    // open handle, the frame is not sent.
    CLineSettings settings;
    if (!port.m_hPort || !port.m_hPort->GetLineSettings(settings))
        return false;
    settings.m_nStopBits = 2;
    if (bCtsOff)
        settings.m_bOutxCtsFlow = false;
    return port.m_hPort->SetLineSettings(settings);
}
}  // namespace

int CSerialPort::SendFrame(const uint8_t* pFrame, int nLength, UINT nTimeout)
{
    // The "dwxv;" prefix goes on the whole frame. Unlike LineForm, no byte is dropped and no ';'
    // is added; a negative length sends just the prefix.
    std::string strWrapped = "dwxv;" + std::string(reinterpret_cast<const char*>(pFrame), size_t(std::max(nLength, 0)));
    // Two stop bits are set before the wake newline, so the whole exchange uses them.
    if (!SetFrameLineSettings(*this, false))
        return 0;
    WritePort("\n", 1);
    Delay(kFrameWakeDelayMs);
    DrainInput(0);
    WritePort(strWrapped.data(), int(strWrapped.size()));
    std::string strReply;
    // At most three reply bytes are awaited; collection stops at three bytes or at a newline.
    CollectReply(nTimeout, NowMs(), [&] { return DWORD(3 - strReply.size()); }, [&](const BYTE* p, DWORD n) {
        strReply.append(reinterpret_cast<const char*>(p), n);
        return strReply.size() == 3 || (!strReply.empty() && strReply.back() == '\n');
    });
    // This runs whatever arrived and turns off CTS output flow. If it fails, the frame counts as
    // failed even with a good reply.
    if (!SetFrameLineSettings(*this, true))
        return 0;
    // The reply is accepted when it starts with a newline and holds no "!\n". For example, "\n"
    // gives 1, while "!\n" and "" give 0.
    return strReply.find("!\n") == std::string::npos && !strReply.empty() && strReply[0] == '\n' ? 1 : 0;
}

int CSerialPort::WriteAndReadBytes(const char* pCmd, int nLength, UINT nTimeout, uint8_t* pReply, int nCount,
                                   int nRetries)
{
    const DWORD nWanted = DWORD(std::max(nCount, 0));
    DWORD nGot = 0;
    DrainInput(0);
    // There are nRetries + 1 sends. Input is drained only before the first send, and each resend
    // resets nGot, so a partial reply is overwritten.
    for (int nAttempt = 0; nAttempt <= std::max(nRetries, 0); ++nAttempt) {
        WritePort(pCmd, nLength);
        nGot = 0;
        CollectReply(nTimeout, NowMs(), [&] { return nWanted - nGot; }, [&](const BYTE* p, DWORD n) {
            std::memcpy(pReply + nGot, p, n);
            nGot += n;
            return nGot == nWanted;
        });
        if (nGot == nWanted)
            break;
    }
    // pReply needs nCount + 1 bytes for this terminator.
    pReply[nGot] = 0;
    return nGot == nWanted ? 1 : 0;
}

int CSerialPort::WriteAndWaitForCR(const char* pCmd, int nLength, UINT nTimeout)
{
    bool bCR = false;
    DrainInput(0);
    // Up to four sends; the loop ends once a single '\r' byte arrives.
    for (int nAttempt = 0; nAttempt < kCRAttempts && !bCR; ++nAttempt) {
        WritePort(pCmd, nLength);
        CollectReply(nTimeout, NowMs(), OneByte, [&](const BYTE* p, DWORD n) { return bCR = n == 1 && p[0] == '\r'; });
    }
    return bCR ? 1 : 0;
}

int CSerialPort::WriteAndCheckCR(const char* pCmd, int nLength)
{
    DrainInput(0);
    // Three sends, each followed by one single-byte read with no wait loop of its own. If no CR
    // comes back, the port is closed.
    for (int nSend = 0; nSend < kCheckCRSends; ++nSend) {
        WritePort(pCmd, nLength);
        BYTE byte = 0;
        DWORD nGot = 0;
        if (ReadPort(&byte, 1, &nGot) && nGot == 1 && byte == '\r')
            return 1;
    }
    ClosePort();
    return 0;
}

int CSerialPort::WriteAndReadUntil(const uint8_t* pData, int nLength, char chTerminator, UINT nTimeout, char* pReply,
                                   int nReplySize)
{
    // One byte is held back for the terminator. A null or empty buffer still reads up to the
    // terminator but stores nothing.
    const size_t nRoom = pReply != nullptr && nReplySize > 0 ? size_t(nReplySize) - 1 : 0;
    size_t nStored = 0;
    bool bTerminated = false;
    WritePort(pData, nLength);
    CollectReply(nTimeout, NowMs(), OneByte, [&](const BYTE* p, DWORD n) {
        if (n == 0)
            return false;
        if (nStored < nRoom)
            pReply[nStored++] = char(p[0]);
        // Bytes beyond the room are read and dropped. The terminator is stored when it fits and
        // still ends the read when it does not.
        return bTerminated = char(p[0]) == chTerminator;
    });
    if (pReply != nullptr && nReplySize > 0)
        pReply[nStored] = '\0';
    return bTerminated ? 1 : 0;
}

int CSerialPort::ReadReplyLine(UINT nTimeout, char* pBuffer, int nSize)
{
    const size_t nMax = size_t(std::max(nSize, 0));
    size_t nGot = 0;
    // Asks for one byte at a time while room remains, so pBuffer needs nSize + 1 bytes.
    CollectReply(nTimeout, NowMs(), [&] { return DWORD(nGot < nMax ? 1 : 0); }, [&](const BYTE* p, DWORD n) {
        if (n == 0)
            return false;
        pBuffer[nGot++] = char(p[0]);
        return p[0] == '\n' || nGot == nMax;
    });
    pBuffer[nGot] = '\0';
    // A full buffer counts as a complete line even without a newline.
    return nGot == nMax || (nGot > 0 && pBuffer[nGot - 1] == '\n') ? 1 : 0;
}
