/*
 * Supplies the whole-run fixture: a busy cursor that counts Begin and End calls and can call back
 * on each Begin, a prompt that always answers with a fixed serial number, and helpers that build a
 * simulated bench, run the installer thread on it and gather what the dialog sees. RunOn wires the
 * fixture's cursor and prompt into the bench's platform before the thread is begun, and m_pRunning
 * points at the thread only while RunOn drains messages.
 */
#include "InstallationRunFixture.h"

#include <algorithm>

#include "installation/ThreadMessages.h"
#include "sim/UnitOracle.h"

void CCountingWaitCursor::BeginWaitCursor()
{
    // A depth other than 0 before this Begin means the Begin is nested; the depth still rises so
    // the matching End can pair with it.
    if (m_nDepth++ != 0)
        m_bUnbalanced = true;
    // Taken into a local so the callback gets this Begin's own ordinal, 1 for the first, even if
    // another Begin follows at once.
    const int nBegun = ++m_nBegun;
    if (m_fnOnBegin)
        m_fnOnBegin(nBegun);
}

void CCountingWaitCursor::EndWaitCursor()
{
    // A result other than 0 means an End with no open Begin, or the inner End of a nested pair.
    if (--m_nDepth != 0)
        m_bUnbalanced = true;
}

bool CAnsweringPrompt::AskSerialNumber(long* pnSerialNumber)
{
    // Counted so scenario tests can check how often the run asked; the answer is always accepted.
    ++m_nAsked;
    *pnSerialNumber = 31122026;
    return true;
}

bool CRunSeen::Posted(const std::string& strText) const
{
    return std::find(m_astrStatus.begin(), m_astrStatus.end(), strText) != m_astrStatus.end();
}

bool CRunSeen::PostedBefore(const std::string& strFirst, const std::string& strLater) const
{
    const auto itFirst = std::find(m_astrStatus.begin(), m_astrStatus.end(), strFirst);
    // Searches for strLater only from strFirst's first posting onward, so earlier postings of
    // strLater are ignored; false when strFirst was never posted.
    return itFirst != m_astrStatus.end() && std::find(itFirst, m_astrStatus.end(), strLater) != m_astrStatus.end();
}

std::unique_ptr<CUnitBench> CInstallationRunTest::Bench(const std::string& strScenario, const std::string& strFaults)
{
    std::string strError;
    std::unique_ptr<CUnitBench> pBench = CUnitBench::ForScenario(strScenario, strFaults, &strError);
    // A null bench fails the test without stopping it, so callers still ASSERT on the pointer.
    EXPECT_NE(nullptr, pBench) << strError;
    return pBench;
}

std::unique_ptr<CUnitBench> CInstallationRunTest::BenchWith(const CUnitMemories& memories, const std::string& strFaults)
{
    CFaultSpec faults;
    std::string strError;
    EXPECT_TRUE(ParseFaultSpec(strFaults, &faults, &strError)) << strError;
    return std::make_unique<CUnitBench>(memories, true, faults);
}

CRunSeen CInstallationRunTest::RunOn(CUnitBench& bench, bool bAbortAtFirstWait)
{
    bench.Platform().m_pWaitCursor = &m_cursor;
    bench.Platform().m_pPrompt = &m_prompt;
    CRunSeen seen;
    CInstallerThread* pThread = BeginInstallerThread(bench.Platform());
    // No thread means no messages, so the result keeps its defaults: result -1 and no status.
    if (pThread == nullptr)
        return seen;
    if (bAbortAtFirstWait)
        m_cursor.m_fnOnBegin = [pbAbort = pThread->AbortFlag()](int nBegun) {
            if (nBegun == 1)
                *pbAbort = 1;
        };
    m_pRunning = pThread;
    Start(pThread);
    for (const CReceived& received : ReceiveUntilClosing()) {
        if (received.m_nMessage == UM_UPDATE_DATA_MSG)
            seen.m_astrStatus.push_back(received.m_strText);
        if (received.m_nMessage == UM_THREAD_CLOSING_MSG) {
            // The closing message carries the abort flag in wParam and the run's result in lParam.
            seen.m_bAborted = received.m_wParam;
            seen.m_nResult = received.m_lParam;
        }
    }
    // The worker must have exited before m_pRunning is cleared and the bench is read.
    WaitForAllWorkerThreads();
    m_pRunning = nullptr;
    return seen;
}

bool CInstallationRunTest::AllHold(CUnitBench& bench)
{
    const std::vector<COracleCheck> aChecks = CheckRelease309(bench.Unit().Memories());
    // An empty check list counts as holding, because all_of returns true on an empty range.
    return std::all_of(aChecks.begin(), aChecks.end(), [](const COracleCheck& check) { return check.m_bHolds; });
}

size_t CInstallationRunTest::WritesStartingWith(CUnitBench& bench, const std::string& strBytes)
{
    return bench.Unit().Transcript().InstallerWriteTimesMs(strBytes).size();
}
