// Small routines the programming steps build frames and commands with.
#include <cstdarg>
#include <cstdio>

#include "link/LinkChecksum.h"
#include "link/SerialPort.h"

// This is the buffer GetDSPAddressPrefix returns, holding at most 'd', a core letter and the
// terminator. Each call overwrites the previous result.
char g_szDSPAddressPrefix[3];

namespace {
template <class Word>
int TrimmedLength(const Word* pWords, int nCount, Word blank, int nUnit)
{
    // Trailing blank words are dropped, then the count is rounded up to a multiple of nUnit, with
    // nUnit ≤ 0 treated as 1. For example, 10 words with the last 3 blank and nUnit 4 gives 7,
    // rounded to 8.
    int64_t n = nCount > 0 ? nCount : 0;
    while (n > 0 && pWords[n - 1] == blank)
        --n;
    // int64_t keeps n + nStep - 1 from overflowing int.
    const int64_t nStep = nUnit > 0 ? nUnit : 1;
    return int((n + nStep - 1) / nStep * nStep);
}

int FormatInto(char* pszBuffer, size_t nSize, const char* pszFormat, va_list args)
{
    int n = std::vsnprintf(pszBuffer, nSize, pszFormat, args);
    // On an encoding error the buffer is left empty and the count is zero.
    if (n < 0) {
        pszBuffer[0] = '\0';
        return 0;
    }
    // On truncation vsnprintf reports the full length, so the count is cut to the characters
    // stored. For example, 300 wanted into 256 gives 255.
    return size_t(n) < nSize ? n : int(nSize - 1);
}
}  // namespace

void CSerialPort::BuildLinkChecksumTable()
{
    ::BuildLinkChecksumTable();
}

uint32_t CSerialPort::LinkChecksum(const uint8_t* pData, int nLength)
{
    // A non-positive length checksums zero bytes.
    return ::LinkChecksum(pData, nLength > 0 ? size_t(nLength) : 0);
}

void CSerialPort::PutU32LE(uint8_t* pDestination, uint32_t dwValue)
{
    // The low half goes first, so all four bytes come out little-endian.
    PutU16LE(pDestination, uint16_t(dwValue));
    PutU16LE(pDestination + 2, uint16_t(dwValue >> 16));
}

void CSerialPort::PutU16LE(uint8_t* pDestination, uint16_t wValue)
{
    pDestination[0] = uint8_t(wValue);
    pDestination[1] = uint8_t(wValue >> 8);
}

int CSerialPort::TrimmedLength16(const uint16_t* pWords, int nCount, int nUnit)
{
    return TrimmedLength<uint16_t>(pWords, nCount, 0xFFFF, nUnit);
}

int CSerialPort::TrimmedLength24(const uint32_t* pWords, int nCount, int nUnit)
{
    // A word is blank only when exactly 0x00FFFFFF; a word with any high bit set is kept.
    return TrimmedLength<uint32_t>(pWords, nCount, 0x00FFFFFF, nUnit);
}

const char* CSerialPort::GetDSPAddressPrefix(int nCore)
{
    // An index outside 0..3 falls back to the first letter.
    static const char kCoreLetters[] = "sqnm";
    char* p = g_szDSPAddressPrefix;
    if (m_nPortState == 3)
        *p++ = 'd';  // through the debug command interpreter
    *p++ = kCoreLetters[nCore >= 0 && nCore <= 3 ? nCore : 0];
    *p = '\0';
    return g_szDSPAddressPrefix;
}

int CSerialPort::FormatCommand(char* pszBuffer, const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    // Each formatter is bounded by its own buffer-size constant, so pszBuffer must be at least
    // that large.
    int n = FormatInto(pszBuffer, COMMAND_BUFFER_SIZE, pszFormat, args);
    va_end(args);
    return n;
}

int CSerialPort::FormatBlockLine(char* pszBuffer, const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    int n = FormatInto(pszBuffer, BLOCK_LINE_BUFFER_SIZE, pszFormat, args);
    va_end(args);
    return n;
}

int CSerialPort::FormatSerialText(char* pszBuffer, const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    int n = FormatInto(pszBuffer, SERIAL_TEXT_BUFFER_SIZE, pszFormat, args);
    va_end(args);
    return n;
}
