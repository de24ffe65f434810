// DSP host commands: one hexadecimal line for one DSP core, relayed by the unit's
// controller, whose one-number reply comes back; and the probe that identifies the module.
#include <cstring>
#include <string>

#include "link/AskAndWait.h"
#include "processors/DspModule.h"

const char* const DSP_NOT_APPLICABLE_TEXT = "Error: This update does not apply to your hardware";

const CDspIdentification g_aDspIdentifications[DSP_IDENTIFICATION_COUNT] = {
    {0x367, 0x2F0206, DSP_KIND_56367, "DSP56367 module found."},
    {0x366, 0x2E0203, DSP_KIND_UNSUPPORTED_56366, DSP_NOT_APPLICABLE_TEXT},
    {0x720, DSP_SECOND_WORD_NOT_ASKED, DSP_KIND_56720, nullptr},
    {0x10720, DSP_SECOND_WORD_NOT_ASKED, DSP_KIND_56720, nullptr},
    {0, DSP_SECOND_WORD_NOT_ASKED, DSP_KIND_NONE, nullptr},
};

namespace {
constexpr UINT kHostCommandTimeoutMs = 200;
constexpr int kHostReplySize = 64;
constexpr int kAskRetries = 3;
constexpr int kWordDigits = 6;
constexpr int kMostDrainReads = 1001;
constexpr DWORD kDrainReadSize = 64;
constexpr UINT kPreparationTimeoutMs = 50;
constexpr int kBlankId = 0xFFFFFF;
const char kIdentifyCommand[] = "281fff5000000\n";
const char kSecondWordCommand[] = "3840001ff1003000000\n";

int HexDigitValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// A value an int holds, or DSP_REPLY_NOT_HEX: a word above 0x7FFFFFFF could pass for none of
// the replies looked for.
int LeadingHexValue(const std::string& strReply)
{
    uint32_t dwValue = 0;
    return LeadingHexNumber(strReply, &dwValue) && dwValue <= 0x7FFFFFFF ? int(dwValue) : DSP_REPLY_NOT_HEX;
}

// Word k of a host command, or -1 when the command is too short to hold it.
int CommandWord(const char* pszCommand, int nWord)
{
    size_t nStart = 1 + size_t(kWordDigits) * size_t(nWord);
    if (std::strlen(pszCommand) < nStart + kWordDigits)
        return -1;
    return LeadingHexValue(std::string(pszCommand + nStart, kWordDigits));
}

// Reads away what the unit still sends, in bounded reads.
void DrainReplies(CSerialPort& port)
{
    BYTE abBuffer[kDrainReadSize];
    DWORD nGot = 0;
    for (int nRead = 0; nRead < kMostDrainReads; ++nRead)
        if (!port.ReadPort(abBuffer, kDrainReadSize, &nGot) || nGot == 0)
            return;
}

int PrepareAndIdentify(CSerialPort& port, int nCore)
{
    WaitUnit(port, "dla4fe\n", kPreparationTimeoutMs);
    WaitUnit(port, "dlo401\n", kPreparationTimeoutMs);
    return port.WriteDSPCommand(nCore, kIdentifyCommand, 0);
}

void SetKind(CSerialPort& port, std::string* status, int nKind, const char* pszText)
{
    port.m_nDSPModuleKind = nKind;
    if (pszText != nullptr)
        *status = pszText;
}
}  // namespace

// No sign is taken: a "-1" must not pass for a matched echo. More digits than 32 bits hold
// are no number either.
bool LeadingHexNumber(const std::string& strReply, uint32_t* pdwValue)
{
    size_t i = strReply.find_first_not_of(" \t\r");
    const size_t nFirst = i;
    uint64_t nValue = 0;
    for (; i < strReply.size() && HexDigitValue(strReply[i]) >= 0; ++i) {
        nValue = nValue * 16 + uint64_t(HexDigitValue(strReply[i]));
        if (nValue > 0xFFFFFFFFu)
            return false;
    }
    if (nFirst == std::string::npos || i == nFirst)
        return false;
    *pdwValue = uint32_t(nValue);
    return true;
}

int CSerialPort::WriteDSPCommand(int nCore, const char* pszCommand, int bEchoCheck)
{
    const int nWords = HexDigitValue(pszCommand[0]);
    std::string strCommand = std::string(GetDSPAddressPrefix(nCore)) + pszCommand;
    std::string strReply = AskUnit(*this, strCommand.c_str(), kHostCommandTimeoutMs, kHostReplySize, 1, kAskRetries);
    if (strReply.empty())
        return DSP_NO_REPLY;
    const int nValue = LeadingHexValue(strReply);
    if (!bEchoCheck)
        return nValue;
    // Commands of fewer than two words have no echo to check.
    if (nWords < 2)
        return DSP_ECHO_MATCHED;
    if (nValue < 0)
        return nValue;
    return nValue == CommandWord(pszCommand, nWords - 2) ? DSP_ECHO_MATCHED : nValue;
}

void CSerialPort::ProbeDSPModule(std::string* status, int nCore)
{
    DrainReplies(*this);
    int nId = PrepareAndIdentify(*this, nCore);
    // A module still starting answers 0 or an erased word: it is asked once more.
    if (nId == 0 || nId == kBlankId)
        nId = PrepareAndIdentify(*this, nCore);
    for (const CDspIdentification& entry : g_aDspIdentifications) {
        if (entry.m_nId != nId)
            continue;
        if (entry.m_nSecondWord == DSP_SECOND_WORD_NOT_ASKED ||
            WriteDSPCommand(nCore, kSecondWordCommand, 0) == entry.m_nSecondWord)
            SetKind(*this, status, entry.m_nKind, entry.m_pszFound);
        else
            SetKind(*this, status, DSP_KIND_UNKNOWN, DSP_NOT_APPLICABLE_TEXT);
        return;
    }
    SetKind(*this, status, DSP_KIND_UNKNOWN, DSP_NOT_APPLICABLE_TEXT);
}
