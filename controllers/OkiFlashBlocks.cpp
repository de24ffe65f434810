// Blocks of the OKI controller's flash through its boot loader: each selected, compared
// by checksum and written only when it differs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controllers/OkiBootLoaderLink.h"
#include "controllers/OkiFlash.h"
#include "controllers/ProgressSteps.h"

namespace {
constexpr int kTries = 3;
constexpr int kRetryDelayMs = 500;
constexpr int kBeforeWriteDelayMs = 100;
constexpr UINT kSelectTimeoutMs = 200;
constexpr int kSelectLength = 4;  // the letter, two digits and the newline
constexpr int kMostBlockNumber = 0xFF;  // what two digits can name
constexpr UINT kQueryTimeoutMs = 100;
constexpr int kSelectionReplySize = 3;
constexpr int kChecksumReplySize = 9;
constexpr int kFrameHeaderBytes = 2;
constexpr int kFrameChecksumBytes = 4;
// 3.125 ms a byte: room for the line time and the debug interpreter's forwarding.
constexpr UINT kFrameMsPer32Bytes = 100;
constexpr UINT kFrameBytesPerStep = 32;

// Letters of the commands: upper case for external flash sectors, lower case for internal blocks.
struct CFlashLetters {
    char m_cSelect;
    const char* m_pszSelection;
    const char* m_pszChecksum;
    const char* m_pszErase;
    char m_cFrame;
    UINT m_nEraseTimeoutMs;
};
const CFlashLetters g_aFlashLetters[2] = {
    {'s', "t\n", "k\n", "f\n", 'w', 400},
    {'S', "T\n", "K\n", "F\n", 'W', 6000},
};

const CFlashLetters& Letters(int bExternal)
{
    return g_aFlashLetters[bExternal ? 1 : 0];
}

// Up to three tries, with a pause after each failure.
template <class Try>
bool TryThrice(CSerialPort& port, Try attempt)
{
    for (int nTry = 0; nTry < kTries; ++nTry) {
        if (attempt())
            return true;
        port.Delay(kRetryDelayMs);
    }
    return false;
}

// The reply read as hexadecimal; false when it holds no number.
bool ReadHex(const std::string& strReply, const char* pszFormat, unsigned* pnValue)
{
    return std::sscanf(strReply.c_str(), pszFormat, pnValue) == 1;
}

bool SelectBlock(CSerialPort& port, int nBlock, const CFlashLetters& letters)
{
    char szSelect[COMMAND_BUFFER_SIZE];
    CSerialPort::FormatCommand(szSelect, "%c%2x\n", letters.m_cSelect, unsigned(nBlock));
    port.PassThroughAndWait(szSelect, kSelectLength, kSelectTimeoutMs);
    unsigned nSelected = 0;
    return ReadHex(AskOkiLoader(port, letters.m_pszSelection, kQueryTimeoutMs, kSelectionReplySize), "%2x",
                   &nSelected) &&
           nSelected == unsigned(nBlock);
}

bool HoldsAlready(CSerialPort& port, int nLength, const BYTE* pData, const CFlashLetters& letters)
{
    unsigned nPresent = 0;
    return ReadHex(AskOkiLoader(port, letters.m_pszChecksum, kQueryTimeoutMs, kChecksumReplySize), "%8x",
                   &nPresent) &&
           nPresent == CSerialPort::LinkChecksum(pData, nLength);
}
}  // namespace

int CSerialPort::ProgramOKIFlashRange(unsigned nOffset, const BYTE* pImage, unsigned nLength, CProgCtrl* pProgress)
{
    const unsigned nFirst = nOffset / OKI_FLASH_BLOCK_BYTES;
    const unsigned nEnd = (nOffset + nLength) / OKI_FLASH_BLOCK_BYTES;
    for (unsigned nBlock = nFirst; nBlock < nEnd; ++nBlock) {
        const BYTE* pBlock = pImage + size_t(nBlock) * OKI_FLASH_BLOCK_BYTES;
        if (!TryThrice(*this, [&] { return ProgramOKIFlashBlock(int(nBlock), OKI_FLASH_BLOCK_BYTES, pBlock, 0); }))
            return 0;
        SetProgress(pProgress, int(nBlock - nFirst + 1));
    }
    return 1;
}

int CSerialPort::ProgramOKIFlashBlock(int nBlock, int nLength, const BYTE* pData, int bExternal)
{
    const CFlashLetters& letters = Letters(bExternal);
    // A number two digits cannot carry would select another block.
    if (nBlock < 0 || nBlock > kMostBlockNumber || !SelectBlock(*this, nBlock, letters))
        return 0;
    if (HoldsAlready(*this, nLength, pData, letters))
        return 1;
    return TryThrice(*this, [&] { return WriteOKIFlashBlock(nLength, pData, bExternal) != 0; }) ? 1 : 0;
}

int CSerialPort::WriteOKIFlashBlock(int nLength, const BYTE* pData, int bExternal)
{
    if (nLength <= 0 || nLength > OKI_MOST_FRAME_DATA)
        return 0;
    const CFlashLetters& letters = Letters(bExternal);
    std::vector<uint8_t> abFrame(size_t(nLength) + kFrameHeaderBytes + kFrameChecksumBytes);
    abFrame[0] = uint8_t(letters.m_cFrame);
    abFrame[1] = ';';
    std::copy(pData, pData + nLength, abFrame.begin() + kFrameHeaderBytes);
    PutU32LE(&abFrame[size_t(nLength) + kFrameHeaderBytes], LinkChecksum(pData, nLength));
    Delay(kBeforeWriteDelayMs);
    if (!OkiLoaderAcknowledges(*this, letters.m_pszErase, letters.m_nEraseTimeoutMs))
        return 0;
    const UINT nFrameTimeout = UINT(nLength) * kFrameMsPer32Bytes / kFrameBytesPerStep;
    if (!SendFrame(abFrame.data(), int(abFrame.size()), nFrameTimeout))
        return 0;
    return OkiLoaderAcknowledges(*this, "X\n", kQueryTimeoutMs) ? 1 : 0;
}
