// The motherboard external flash a page and a range at a time: checksum queries, page
// write frames and the page step that skips a page the flash already holds.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "controllers/ExternalFlashChip.h"
#include "link/SerialPort.h"
#include "processors/ImageCatalogue.h"

namespace {
// A write frame holds four command bytes, a 16-bit little-endian page number, the page data, and a
// 32-bit little-endian checksum over the page number and data.
constexpr int kFrameBytes = 4 + 2 + XFLASH_PAGE_BYTES + 4;
constexpr UINT kWriteTimeoutMs = 560;
constexpr int kWriteRetries = 3;
constexpr int kLateResultDelayMs = 50;
constexpr UINT kPageSumTimeoutMs = 1120;
constexpr UINT kRangeSumTimeoutMs = 20000;
constexpr int kSumRetries = 3;
constexpr int kSumDigits = 8;
constexpr int kPageWrites = 3;
constexpr DWORD k24Bits = 0xFFFFFF;

// The reply counts only as eight hexadecimal digits.
int AskChecksum(CSerialPort& port, const char* pszCommand, int nLength, UINT nTimeout, uint32_t* pdwResult)
{
    // The read takes one byte past the eight digits; the array's last byte stays zero.
    uint8_t abReply[kSumDigits + 2] = {};
    if (!port.WriteAndReadBytes(pszCommand, nLength, nTimeout, abReply, kSumDigits + 1, kSumRetries))
        return 0;
    for (int i = 0; i < kSumDigits; ++i)
        if (!std::isxdigit(abReply[i]))
            return 0;
    // Ends the text right after the eight digits, so strtoul reads exactly those whatever the
    // following byte holds.
    abReply[kSumDigits] = 0;
    *pdwResult = uint32_t(std::strtoul(reinterpret_cast<const char*>(abReply), nullptr, 16));
    return 1;
}
}  // namespace

int CSerialPort::WriteEEPROMPage(int nPage, const BYTE* pData)
{
    // The frame opens with "dea" and a newline; the remaining bytes start zeroed and are filled
    // below.
    uint8_t abFrame[kFrameBytes] = {'d', 'e', 'a', '\n'};
    PutU16LE(abFrame + 4, uint16_t(nPage));
    std::memcpy(abFrame + 6, pData, XFLASH_PAGE_BYTES);
    PutU32LE(abFrame + 6 + XFLASH_PAGE_BYTES, LinkChecksum(abFrame + 4, 2 + XFLASH_PAGE_BYTES));
    uint8_t abReply[3] = {};
    if (!WriteAndReadBytes(reinterpret_cast<const char*>(abFrame), kFrameBytes, kWriteTimeoutMs, abReply, 2,
                           kWriteRetries))
        return XFLASH_PAGE_NO_REPLY;
    // A newline left over from before: the result is the second byte, and more may follow.
    if (abReply[0] == '\n' && abReply[1] != 0) {
        Delay(kLateResultDelayMs);
        DrainInput(1);
        return abReply[1];
    }
    return abReply[0];
}

int CSerialPort::ReadEEPROMPageChecksum(int nPage, uint32_t* pdwResult)
{
    char szCommand[COMMAND_BUFFER_SIZE];
    // The page goes as four hex digits, so page 26 gives "deb001a\n".
    const int nLength = FormatCommand(szCommand, "deb%4.4x\n", unsigned(nPage));
    return AskChecksum(*this, szCommand, nLength, kPageSumTimeoutMs, pdwResult);
}

int CSerialPort::ReadEEPROMRangeChecksum(DWORD dwOffset, DWORD dwLength, uint32_t* pdwResult)
{
    char szCommand[COMMAND_BUFFER_SIZE];
    // Offset and length are cut to 24 bits and sent as six hex digits each, so offset 0x1000 and
    // length 0x800 give "dec001000000800\n".
    const int nLength = FormatCommand(szCommand, "dec%6.6lx%6.6lx\n", static_cast<unsigned long>(dwOffset & k24Bits),
                                      static_cast<unsigned long>(dwLength & k24Bits));
    return AskChecksum(*this, szCommand, nLength, kRangeSumTimeoutMs, pdwResult);
}

int CSerialPort::ProgramEEPROMPage(int nPage, const BYTE* pData, int bForce)
{
    uint32_t dwFlash = 0;
    // Unless forced, a page whose flash checksum already equals the data's is reported done
    // without a write; a failed query falls through to writing.
    if (!bForce && ReadEEPROMPageChecksum(nPage, &dwFlash) && dwFlash == LinkChecksum(pData, XFLASH_PAGE_BYTES))
        return XFLASH_PAGE_DONE;
    int nResult = XFLASH_PAGE_NO_REPLY;
    // Up to three writes, stopping at the first 'S'; the last result is returned, e.g. 'R' when no
    // write got a complete reply.
    for (int nWrite = 0; nWrite < kPageWrites && nResult != XFLASH_PAGE_DONE; ++nWrite)
        nResult = WriteEEPROMPage(nPage, pData);
    return nResult;
}
