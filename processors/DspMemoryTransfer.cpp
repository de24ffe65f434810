// DSP memory through the host commands: ranges filled by fill commands and compared with
// their data by checksums the DSP computes.
#include <algorithm>
#include <string>
#include <vector>

#include "link/AskAndWait.h"
#include "processors/DspFlash.h"
#include "processors/DspModule.h"

namespace {
// Whole fill-then-verify passes over a block; each chunk inside a fill may itself be sent up to
// kFillSends times.
constexpr int kRamBlockAttempts = 3;
constexpr int kFillSends = 4;
constexpr int kChecksumReplySize = 64;
constexpr int kAskRetries = 3;
// The checksum wait grows with the range: nWords / kChecksumWordsPerMs + 2000 ms, so 7000 words
// wait 3000 ms.
constexpr UINT kChecksumBaseTimeoutMs = 2000;
constexpr int kChecksumWordsPerMs = 7;
// A 24-bit word per field: anything above would stretch the command out of its form.
constexpr uint32_t kWordMask = 0xFFFFFF;

// "%01xc%01x000%01x%06x": count digit n + 2, the write operation to space s, n words, the
// address; then the words.
std::string FillCommand(int nSpace, int nAddress, int nWords, const uint32_t* pData)
{
    char szCommand[COMMAND_BUFFER_SIZE];
    // After the first digit the command is read in six-digit words. For space 0, address 0x100 and
    // the one word 0xABCDEF this gives "3c40001000100abcdef\n", with the words c40001, 000100 and
    // abcdef, three as the first digit says. The count, space and word-count fields are one hex
    // digit each.
    CSerialPort::FormatCommand(szCommand, "%01xc%01x000%01x%06x", unsigned(nWords + 2), unsigned(nSpace + 4),
                               unsigned(nWords), unsigned(nAddress));
    std::string strCommand = szCommand;
    for (int i = 0; i < nWords; ++i) {
        CSerialPort::FormatCommand(szCommand, "%06x", unsigned(pData[i] & kWordMask));
        strCommand += szCommand;
    }
    return strCommand + "\n";
}
}  // namespace

uint32_t DspWordsChecksum(const uint32_t* pData, int nWords)
{
    // Each word goes in as four little-endian bytes, all 32 bits and not masked to 24; a negative
    // count gives no bytes and so the checksum of nothing.
    std::vector<uint8_t> abBytes(size_t(std::max(nWords, 0)) * 4);
    for (size_t i = 0; i < abBytes.size() / 4; ++i)
        CSerialPort::PutU32LE(&abBytes[i * 4], pData[i]);
    return CSerialPort::LinkChecksum(abBytes.data(), int(abBytes.size()));
}

int CSerialPort::FillVerifyDSPRamBlock(int nCore, int nSpace, int nAddress, int nWords, const uint32_t* pData)
{
    int nAttempt = 0;
    bool bDone = false;
    // Every pass refills the whole block before checking it. nAttempt stays at 1 only when the
    // first pass succeeds, so any retry is traced.
    while (!bDone && nAttempt++ < kRamBlockAttempts)
        bDone = FillDSPFlashBuffer(nCore, nSpace, nAddress, nWords, pData) &&
                VerifyDSPMemory(nCore, nSpace, nAddress, nWords, pData);
    if (nAttempt > 1)
        TraceLevel(1, "FillVerifyDSPRamBlock had retries.", 0);
    return bDone ? 1 : 0;
}

int CSerialPort::FillDSPFlashBuffer(int nCore, int nSpace, int nAddress, int nWords, const uint32_t* pData)
{
    for (int nDone = 0; nDone < nWords;) {
        // Each chunk carries at most DSP_FILL_WORDS words at its own address, so a chunk that
        // fails is resent on its own.
        const int nRun = std::min(DSP_FILL_WORDS, nWords - nDone);
        const std::string strCommand = FillCommand(nSpace, nAddress + nDone, nRun, pData + nDone);
        int nResult = DSP_NO_REPLY;
        int nSends = 0;
        // Starting from DSP_NO_REPLY forces the first send; any other result, whether a reply
        // value or an error, sends again.
        while (nResult != DSP_ECHO_MATCHED && nSends++ < kFillSends)
            nResult = WriteDSPCommand(nCore, strCommand.c_str(), 1);
        if (nSends > 1)
            TraceLevel(1, "FillDSPFlashBuffer had retries.", 0);
        // A chunk that never echoes abandons the block with the rest unfilled, leaving it to the
        // next pass of FillVerifyDSPRamBlock.
        if (nResult != DSP_ECHO_MATCHED)
            return 0;
        nDone += nRun;
    }
    return 1;
}

int CSerialPort::VerifyDSPMemory(int nCore, int nSpace, int nAddress, int nWords, const uint32_t* pData)
{
    for (int nDone = 0; nDone < nWords;) {
        const int nRun = std::min(DSP_CHECKSUM_WORDS, nWords - nDone);
        // The first range whose checksum differs ends the check, and later ranges are not asked.
        if (!CompareDSPChecksum(nCore, nSpace, nAddress + nDone, nRun, pData + nDone))
            return 0;
        nDone += nRun;
    }
    return 1;
}

int CSerialPort::CompareDSPChecksum(int nCore, int nSpace, int nAddress, int nWords, const uint32_t* pData)
{
    char szCommand[COMMAND_BUFFER_SIZE];
    // Address, count and space follow the core's prefix as six, six and one hex digits.
    FormatCommand(szCommand, "%sz%06x%06x%01x\n", GetDSPAddressPrefix(nCore), unsigned(nAddress), unsigned(nWords),
                  unsigned(nSpace));
    TraceTime();
    const UINT nTimeout = UINT(nWords / kChecksumWordsPerMs) + kChecksumBaseTimeoutMs;
    const std::string strReply = AskUnit(*this, szCommand, nTimeout, kChecksumReplySize, 1, kAskRetries);
    TraceTime();
    uint32_t dwValue = 0;
    const uint32_t dwExpected = DspWordsChecksum(pData, nWords);
    // An empty or non-hexadecimal reply fails the same way as a wrong sum.
    if (LeadingHexNumber(strReply, &dwValue) && dwValue == dwExpected) {
        TraceLevel(0, "Checksum is correct.", 0);
        return 1;
    }
    char szText[COMMAND_BUFFER_SIZE];
    FormatCommand(szText, "Correct checksum is 0x%08x.", unsigned(dwExpected));
    TraceLevel(2, szText, 0);
    return 0;
}
