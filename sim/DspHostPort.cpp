#include "sim/DspHostPort.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sim/Unit.h"
#include "sim/UnitTimings.h"

namespace {
constexpr const char* kCoreLetters = "sqnm";
constexpr const char* kSetUpLink = "dl";
// A 24-bit word each way over the host port's serial clock.
constexpr uint64_t kHostWordNs = 25 * SIM_NS_PER_US;
// The controller's wait for a core that does not answer.
constexpr uint64_t kNoAnswerNs = 2 * SIM_NS_PER_MS;
// Reset pulse, then the cores' boot ROM up and in its host-port monitor.
constexpr uint64_t kResetNs = 30 * SIM_NS_PER_MS;
// What "t" reports: the boot mode the cores came up in, 5 the host-port monitor.
constexpr const char* kResetAnswer = "5\n";

// Exactly nDigits hexadecimal digits of str from nAt.
bool HexField(const std::string& str, size_t nAt, size_t nDigits, uint32_t* pdw)
{
    if (nAt + nDigits > str.size())
        return false;
    const char* pFirst = str.data() + nAt;
    const std::from_chars_result result = std::from_chars(pFirst, pFirst + nDigits, *pdw, 16);
    return result.ec == std::errc() && result.ptr == pFirst + nDigits;
}

std::string HexLine(const char* pszFormat, uint32_t dw)
{
    char sz[16];
    std::snprintf(sz, sizeof sz, pszFormat, unsigned(dw));
    return sz;
}
}  // namespace

const CDspHostPort::CCoreCommand CDspHostPort::s_aCoreCommands[] = {
    {'t', &CDspHostPort::ResetCores},
    {'u', &CDspHostPort::SetModeLines},
    {'z', &CDspHostPort::Checksum},
};

bool CDspHostPort::OnLine(const std::string& strLine)
{
    if (strLine.compare(0, std::strlen(kSetUpLink), kSetUpLink) == 0)
        return SetUpLink(strLine.substr(std::strlen(kSetUpLink)));
    const size_t nLetter = m_strPrefix.size();
    if (strLine.size() < nLetter + 2 || strLine.compare(0, nLetter, m_strPrefix) != 0)
        return false;
    const char* pLetter = std::strchr(kCoreLetters, strLine[nLetter]);
    if (strLine[nLetter] == '\0' || pLetter == nullptr)
        return false;
    const int nCore = int(pLetter - kCoreLetters);
    const std::string strCommand = strLine.substr(nLetter + 1);
    for (const CCoreCommand& row : s_aCoreCommands)
        if (row.m_cLetter == strCommand[0])
            return (this->*row.m_pfnRun)(nCore, strCommand.substr(1));
    return HostCommand(nCore, strCommand);
}

bool CDspHostPort::ResetCores(int nCore, const std::string& strArgument)
{
    if (!strArgument.empty())
        return false;
    if (CoreAnswers(nCore))
        Reply(kResetNs, kResetAnswer);
    return true;
}

// The cores read their mode lines at the next reset; the simulated cores come up in their
// monitor whatever the lines say, so nothing else changes.
bool CDspHostPort::SetModeLines(int nCore, const std::string& strArgument)
{
    uint32_t dwMode = 0;
    if (strArgument.size() != 1 || !HexField(strArgument, 0, 1, &dwMode))
        return false;
    if (CoreAnswers(nCore))
        Reply(kHostWordNs, "\n");
    return true;
}

// Address, count (6 digits each) and space (1 digit); the sum comes back as 8 digits, a
// range the core cannot read as its error word.
bool CDspHostPort::Checksum(int nCore, const std::string& strArgument)
{
    uint32_t dwAddress = 0, dwCount = 0, dwSpace = 0;
    if (strArgument.size() != 13 || !HexField(strArgument, 0, 6, &dwAddress) || !HexField(strArgument, 6, 6, &dwCount) ||
        !HexField(strArgument, 12, 1, &dwSpace))
        return false;
    if (!CoreAnswers(nCore))
        return true;
    uint32_t dwSum = 0;
    if (m_unit.Dsp().Checksum(nCore, int(dwSpace), dwAddress, dwCount, &dwSum))
        Reply(4 * kHostWordNs + dwCount * DSP_CHECKSUM_NS_PER_WORD, HexLine("%08x\n", dwSum));
    else
        Reply(4 * kHostWordNs, HexLine("%06x\n", dwSum));
    return true;
}

bool CDspHostPort::HostCommand(int nCore, const std::string& strCommand)
{
    uint32_t dwWords = 0;
    if (!HexField(strCommand, 0, 1, &dwWords) || dwWords == 0 || strCommand.size() != 1 + 6 * size_t(dwWords))
        return false;
    std::vector<uint32_t> adwWords(dwWords);
    for (size_t i = 0; i < adwWords.size(); ++i)
        if (!HexField(strCommand, 1 + 6 * i, 6, &adwWords[i]))
            return false;
    if (CoreAnswers(nCore))
        Reply((dwWords + 1) * kHostWordNs, HexLine("%06x\n", m_unit.Dsp().Execute(nCore, adwWords)));
    return true;
}

// "dla" and "dlo" with three digits set the controller's host-port address and options. The
// simulated port needs no set-up, so both are only acknowledged.
bool CDspHostPort::SetUpLink(const std::string& strArgument)
{
    uint32_t dwValue = 0;
    if (strArgument.size() != 4 || (strArgument[0] != 'a' && strArgument[0] != 'o') ||
        !HexField(strArgument, 1, 3, &dwValue))
        return false;
    m_unit.Answer("\n");
    return true;
}

bool CDspHostPort::CoreAnswers(int nCore)
{
    if (m_unit.Dsp().Answers(nCore))
        return true;
    Reply(kNoAnswerNs, "0\n");
    return false;
}

void CDspHostPort::Reply(uint64_t nWorkNs, const std::string& strReply)
{
    m_unit.After(nWorkNs, [this, strReply] { m_unit.Answer(strReply); });
}
