// Commands to the OKI boot loader wrapped for the debug command interpreter.
#include "controllers/OkiBootLoaderLink.h"

#include <cstring>
#include <vector>

#include "link/AskAndWait.h"

namespace {
constexpr UINT kSetUpTimeoutMs = 50;
constexpr UINT kBannerTimeoutMs = 100;
constexpr int kBannerRetries = 3;
// A newline among the first two bytes does not end the line, so a two-byte prompt "!\n" keeps
// collecting until the time is up or a later newline comes; HoldsOkiPrompt still finds it inside
// the longer text.
constexpr size_t kShortestLine = 3;
const char kPrompt[] = "!\n";
const char kWake[] = "dwwvb;\n";

// Single bytes until the time is up or a line of at least three bytes has ended; never
// more than OKI_LONGEST_COLLECTED bytes, however long the unit talks.
std::string CollectLine(CSerialPort& port, UINT nTimeout)
{
    std::string strReply;
    const uint64_t nStartMs = port.NowMs();
    // The timeout counts from the start of the whole line, not from each byte.
    while (port.NowMs() - nStartMs < nTimeout && strReply.size() < size_t(OKI_LONGEST_COLLECTED)) {
        char ch = 0;
        DWORD nGot = 0;
        // A failed read ends the line with whatever has come so far.
        if (!port.ReadPort(&ch, 1, &nGot))
            break;
        // No byte yet: poll again until the time runs out.
        if (nGot == 0)
            continue;
        strReply += ch;
        if (strReply.size() >= kShortestLine && ch == '\n')
            break;
    }
    return strReply;
}
}  // namespace

bool SendOkiSetUpCommands(CSerialPort& port)
{
    // Sent in this order; the first one not acknowledged stops the rest from being sent.
    for (const char* pszCommand : {"dwbv1\n", "dwav0\n", "dwdv0\n"})
        if (!WaitUnit(port, pszCommand, kSetUpTimeoutMs))
            return false;
    return true;
}

std::string AskOkiBanner(CSerialPort& port, int bSkipLeadingNewline)
{
    return AskUnit(port, "dwwvV;\n", kBannerTimeoutMs, OKI_LONGEST_COLLECTED, bSkipLeadingNewline, kBannerRetries);
}

bool HoldsOkiPrompt(const std::string& strReply)
{
    return strReply.find(kPrompt) != std::string::npos;
}

void WriteStraight(CSerialPort& port, const char* pszBytes)
{
    port.WritePort(pszBytes, int(std::strlen(pszBytes)));
}

CPromptWait WriteUntilOkiPrompt(CSerialPort& port, UINT nTimeout)
{
    CPromptWait wait;
    // m_strLastReply starts empty, so at least one write is made.
    while (wait.m_nWrites < OKI_PROMPT_WRITES && !HoldsOkiPrompt(wait.m_strLastReply)) {
        WriteStraight(port, kWake);
        ++wait.m_nWrites;
        std::string strReply = CollectLine(port, nTimeout);
        // A silent try keeps the earlier reply, so m_strLastReply is the last non-empty one.
        if (strReply.empty())
            continue;
        wait.m_bAnyReply = true;
        wait.m_strLastReply = strReply;
    }
    return wait;
}

bool AskOkiLoaderFor(CSerialPort& port, const std::string& strCommand, UINT nTimeout, int nReplySize,
                     std::string* pstrReply)
{
    // One extra zero byte keeps the text terminated even when all nReplySize bytes arrive; the
    // copy below stops at the first zero.
    std::vector<char> acReply(size_t(nReplySize) + 1, '\0');
    const int bOk = port.PassThroughAndWaitFor(strCommand.data(), int(strCommand.size()), nTimeout, acReply.data(),
                                               nReplySize);
    // Copied even when the wait failed, so the caller sees a partial reply.
    if (pstrReply)
        *pstrReply = acReply.data();
    return bOk != 0;
}

std::string AskOkiLoader(CSerialPort& port, const char* pszCommand, UINT nTimeout, int nReplySize)
{
    std::string strReply;
    return AskOkiLoaderFor(port, pszCommand, nTimeout, nReplySize, &strReply) ? strReply : std::string();
}

bool OkiLoaderAcknowledges(CSerialPort& port, const std::string& strCommand, UINT nTimeout, std::string* pstrReply)
{
    std::string strReply;
    // Two bytes are enough to see the newline that acknowledges.
    const bool bAnswered = AskOkiLoaderFor(port, strCommand, nTimeout, 2, &strReply);
    if (pstrReply)
        *pstrReply = strReply;
    return bAnswered && !strReply.empty() && strReply[0] == '\n';
}

std::string ReadOkiLoaderHandshake(CSerialPort& port, UINT nTimeout)
{
    char szLine[3];
    do {
        // Cleared before each read, so a read that stores nothing leaves "" and ends the loop.
        szLine[0] = '\0';
        port.ReadReplyLine(nTimeout, szLine, 2);
    } while (std::strcmp(szLine, "\n") == 0);
    return szLine;
}
