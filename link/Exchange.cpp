// Text command exchanges: drain, wake, wait for the acknowledgement or a reply line, and
// the pass-through of commands to the video board's boot loader.
#include <algorithm>

#include "link/SerialPort.h"

namespace {
constexpr int kMostDrainReads = 1025;  // a line that never falls silent still ends the drain
constexpr int kReadsPerReopen = 128;
constexpr int kWakeDelayMs = 20;

bool EndsInNewline(const std::string& str)
{
    return !str.empty() && str.back() == '\n';
}

void TraceQuoted(CSerialPort& port, const char* pData, int nLength, const char* pszOpen = "  \"",
                 const char* pszClose = "\"")
{
    port.TraceText(pszOpen, 0);
    port.TraceBytes(pData, UINT(std::max(nLength, 0)), 0);
    port.TraceText(pszClose, 0);
}

void TraceQuoted(CSerialPort& port, const std::string& str)
{
    TraceQuoted(port, str.data(), int(str.size()));
}

// Reads single bytes until a read fails or brings nothing, or the read cap is reached.
// Returns false when a reopen on the way failed.
bool ReadAway(CSerialPort& port, std::string* pKept, bool bReopen)
{
    for (int nReads = 1;; ++nReads) {
        BYTE byte = 0;
        DWORD nGot = 0;
        if (!port.ReadPort(&byte, 1, &nGot) || nGot == 0)
            return true;
        if (pKept != nullptr)
            *pKept += char(byte);
        if (nReads == kMostDrainReads)
            return true;
        std::string strScratch;
        if (bReopen && nReads % kReadsPerReopen == 0 && !port.ReopenPort(&strScratch))
            return false;
    }
}

// The attempts of one text exchange: each re-send after a wake newline and a pause, each
// after the input has been drained; attempt() collects the reply (every byte that arrived
// goes into strArrived for the trace) and says whether it ends the exchange.
struct CExchangeTrace {
    const char* m_pszHeading;  // "WriteToVOVAndWait:"
    const char* m_pszRetries;  // "WriteToVOVAndWait had retries."
};

template <class Attempt>
bool RunTextExchange(CSerialPort& port, const CExchangeTrace& trace, const char* pCmd, int nLength, int nAttempts,
                     Attempt attempt)
{
    port.TraceText(trace.m_pszHeading, 0);
    bool bDone = false;
    int nMade = 0;
    while (!bDone && nMade < nAttempts) {
        if (nMade++ > 0) {
            port.WritePort("\n", 1);
            TraceQuoted(port, "\n");
            port.Delay(kWakeDelayMs);
        }
        port.DrainInput(1);
        port.WritePort(pCmd, nLength);
        TraceQuoted(port, pCmd, nLength);
        std::string strArrived;
        bDone = attempt(port.NowMs(), strArrived);
        TraceQuoted(port, strArrived);
    }
    port.TraceText("\n", 1);
    if (nMade > 1)
        port.TraceLevel(1, trace.m_pszRetries, 0);
    return bDone;
}

// "dwxv;" + the command without its last byte + ";".
std::string LineForm(const char* pCmd, int nLength)
{
    return "dwxv;" + std::string(pCmd, size_t(std::max(nLength - 1, 0))) + ";";
}
}  // namespace

void CSerialPort::DrainInput(int bKeep)
{
    std::string strDrained;
    std::string* pKept = bKeep ? &strDrained : nullptr;
    if (bKeep)
        ReadAway(*this, pKept, false);
    std::string strScratch;
    bool bOpen = (m_hPort && m_hPort->Purge(true, true)) || ReopenPort(&strScratch);
    if (bOpen)
        ReadAway(*this, pKept, true);
    if (!strDrained.empty())
        TraceQuoted(*this, strDrained.data(), int(strDrained.size()), "  (\"", "\")");
}

int CSerialPort::WakeAndWrite(const char* pCmd, int nLength, DWORD* pnWritten)
{
    WritePort("\n", 1);
    Delay(kWakeDelayMs);
    DrainInput(0);
    return WritePort(pCmd, nLength, pnWritten);
}

int CSerialPort::WriteToVOVAndWait(const char* pCmd, int nLength, UINT nTimeout)
{
    auto attempt = [&](uint64_t nStartMs, std::string& strArrived) {
        CollectReply(nTimeout, nStartMs, [] { return DWORD(1); }, [&](const BYTE* p, DWORD n) {
            strArrived.append(reinterpret_cast<const char*>(p), n);
            return EndsInNewline(strArrived);
        });
        return strArrived == "\n";
    };
    const CExchangeTrace trace{"WriteToVOVAndWait:", "WriteToVOVAndWait had retries."};
    return RunTextExchange(*this, trace, pCmd, nLength, 4, attempt) ? 1 : 0;
}

int CSerialPort::WriteToVOVAndWaitFor(const char* pCmd, int nLength, UINT nTimeout, char* pReply, int nReplySize,
                                      int bSkipLeadingNewline, int nRetries)
{
    const size_t nSize = size_t(std::max(nReplySize, 0));
    const size_t nMinLength = nSize > 2 ? 2 : 1;
    std::string strReply;
    auto complete = [&] {
        return strReply.size() == nSize || (strReply.size() >= nMinLength && EndsInNewline(strReply));
    };
    auto attempt = [&](uint64_t nStartMs, std::string& strArrived) {
        strReply.clear();
        CollectReply(nTimeout, nStartMs, [&] { return DWORD(nSize - strReply.size()); }, [&](const BYTE* p, DWORD n) {
            strArrived.append(reinterpret_cast<const char*>(p), n);
            for (DWORD i = 0; i < n; ++i)
                if (!(bSkipLeadingNewline && strReply.empty() && p[i] == '\n'))
                    strReply += char(p[i]);
            return complete();
        });
        return complete();
    };
    pReply[0] = '\0';
    const CExchangeTrace trace{"WriteToVOVAndWaitFor:", "WriteToVOVAndWaitFor had retries."};
    RunTextExchange(*this, trace, pCmd, nLength, std::max(nRetries, 0) + 1, attempt);
    std::copy(strReply.begin(), strReply.end(), pReply);
    pReply[strReply.size()] = '\0';
    // A lone newline counts here even where the wait would not take it as the answer.
    return strReply.size() == nSize || EndsInNewline(strReply) ? 1 : 0;
}

int CSerialPort::PassThroughAndWait(const char* pCmd, int nLength, UINT nTimeout)
{
    std::string strWrapped = LineForm(pCmd, nLength);
    DrainInput(0);
    return WriteToVOVAndWait(strWrapped.data(), int(strWrapped.size()), nTimeout);
}

int CSerialPort::PassThroughAndWaitFor(const char* pCmd, int nLength, UINT nTimeout, char* pReply, int nReplySize)
{
    std::string strWrapped = LineForm(pCmd, nLength);
    DrainInput(0);
    return WriteToVOVAndWaitFor(strWrapped.data(), int(strWrapped.size()), nTimeout, pReply, nReplySize, 0, 3);
}
