/*
 * Tests the installer thread's message protocol with scripted run bodies. Messages reach the UI
 * queue in posting order, with the closing message last and nothing after it. A start message
 * posted before resume is still handled, and each run gets a fresh thread object. The closing
 * message carries the abort flag and the result, an abort after the thread is gone changes
 * nothing, and any exception escaping the body ends the run with result 0 and the port closed.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "InstallerThreadFixture.h"
#include "installation/ProgressSink.h"
#include "installation/ThreadMessages.h"

namespace {
class InstallerThread : public CInstallerThreadFixture {};

// One way a run can end: whether Abort is pressed during its last step, and the result the body
// returns.
struct CRunEnd {
    const char* m_pszName;
    bool m_bAbortDuringLastStep;
    int m_nResult;
};

void PrintTo(const CRunEnd& end, std::ostream* pStream)
{
    *pStream << end.m_pszName;
}

class InstallerThreadEnd : public CInstallerThreadFixture, public ::testing::WithParamInterface<CRunEnd> {};

// A named throwing function that the run body calls after opening the port.
struct CEscape {
    const char* m_pszName;
    std::function<void()> m_fnThrow;
};

void PrintTo(const CEscape& escape, std::ostream* pStream)
{
    *pStream << escape.m_pszName;
}

class InstallerThreadEscape : public CInstallerThreadFixture, public ::testing::WithParamInterface<CEscape> {};

// A thrown type with no base class, to show that escapes outside std::exception also end in the
// closing message.
struct CNotAStdException {};

// What the run posts when nothing answers on any port.
const char NO_UNIT[] =
    "Warning : Unable to locate Vivora hardware on any serial port. Check cable connection and try again";
}  // namespace

TEST_F(InstallerThread, StatusProgressAndClosingArriveInPostedOrder)
{
    CScriptedInstallerThread* pThread = Begin([](CScriptedInstallerThread& thread) {
        CThreadedProgressCtrl progress(thread.m_pProgressCtrl);
        thread.PostStatus("Erasing");
        progress.Show(1);
        progress.SetRange(0, 200);
        progress.SetPos(50);
        thread.PostStatus("Erasing");
        progress.SetPos(200);
        progress.Show(0);
        return 1;
    });
    ASSERT_NE(nullptr, pThread);
    Start(pThread);

    // The show-window message carries the progress window in wParam and has no hwnd, while range
    // and position messages go to the window itself.
    const WPARAM wProgress = reinterpret_cast<WPARAM>(m_hProgress);
    // The repeated "Erasing" shows that each posted status arrives, even when the text repeats.
    std::vector<CReceived> vecExpected = {
        Status("Erasing"),
        {UM_SHOW_WINDOW_MSG, nullptr, wProgress, 1, ""},
        {PBM_SETRANGE32, m_hProgress, 0, 200, ""},
        {PBM_SETPOS, m_hProgress, 50, 0, ""},
        Status("Erasing"),
        {PBM_SETPOS, m_hProgress, 200, 0, ""},
        {UM_SHOW_WINDOW_MSG, nullptr, wProgress, 0, ""},
        Closing(0, 1),
    };
    EXPECT_EQ(vecExpected, ReceiveUntilClosing());
    WaitForAllWorkerThreads();
    MSG msg;
    // Once the worker has exited, the queue must be empty.
    EXPECT_FALSE(m_uiQueue.Get(msg, 0)) << "nothing may follow the closing message";
}

TEST_F(InstallerThread, StartMessageQueuedBeforeResumeIsHandled)
{
    CScriptedInstallerThread* pThread = Begin([](CScriptedInstallerThread&) { return 1; });
    ASSERT_NE(nullptr, pThread);
    // Posting to a suspended thread succeeds, and the message waits in its queue until the thread
    // resumes.
    EXPECT_TRUE(PostThreadMessage(pThread->m_dwThreadId, UM_START_PROCESSING, 0, 0));
    pThread->ResumeThread();
    EXPECT_EQ(Closing(0, 1), Receive());
}

TEST_F(InstallerThread, DefaultRunResetsThePortAndPostsTheSearchingNote)
{
    int nModelAfterRun = -1;
    CScriptedInstallerThread* pThread = Begin([&nModelAfterRun](CScriptedInstallerThread& thread) {
        // Writes 11 before the default run, so reading 13 afterward shows the run set the model
        // itself.
        thread.m_port.m_nModel = 11;
        int nResult = thread.CInstallerThread::RunInstallation();
        nModelAfterRun = thread.m_port.m_nModel;
        return nResult;
    });
    ASSERT_NE(nullptr, pThread);
    Start(pThread);
    std::vector<CReceived> vecExpected = {Status("Searching for Ziduruzer T2v..."), Status(NO_UNIT), Closing(0, 0)};
    EXPECT_EQ(vecExpected, ReceiveUntilClosing());
    EXPECT_EQ(13, nModelAfterRun);
    EXPECT_EQ(2 * 8, m_devices.m_nOpened.load()) << "the eight COM ports searched twice";
}

TEST_F(InstallerThread, BeginInstallerThreadRunsTheInstallation)
{
    CInstallerThread* pThread = BeginInstallerThread(m_platform);
    ASSERT_NE(nullptr, pThread);
    // A new thread object starts with DSP kind 4, an empty status and no abort.
    EXPECT_EQ(4, pThread->m_nDSPKindFound);
    EXPECT_EQ("", pThread->m_strStatus);
    EXPECT_EQ(0, pThread->IsAborted());
    Start(pThread);
    std::vector<CReceived> vecExpected = {Status("Searching for Ziduruzer T2v..."), Status(NO_UNIT), Closing(0, 0)};
    EXPECT_EQ(vecExpected, ReceiveUntilClosing());
}

TEST_F(InstallerThread, EachRunHasAFreshThreadObject)
{
    struct CSeen {
        int m_nDSPKindFound;
        std::string m_strStatus;
        int m_bAborted;
        int m_nModel;
    };
    std::vector<CSeen> vecSeen;
    auto fnRun = [&vecSeen](CScriptedInstallerThread& thread) {
        // Records what a fresh object holds, then changes every field and aborts. A reused object
        // would show 3, the done text, 1 and 12 on the second run.
        vecSeen.push_back({thread.m_nDSPKindFound, thread.m_strStatus, thread.IsAborted(), thread.m_port.m_nModel});
        thread.m_nDSPKindFound = 3;
        thread.m_strStatus = "Flash Programming Done.";
        thread.m_port.m_nModel = 12;
        thread.SetAbort();
        return 1;
    };
    for (int nRun = 0; nRun < 2; ++nRun) {
        CScriptedInstallerThread* pThread = Begin(fnRun);
        ASSERT_NE(nullptr, pThread);
        Start(pThread);
        // SetAbort makes the closing message's wParam 1.
        EXPECT_EQ(Closing(1, 1), Receive());
        // Waiting for the worker before the next Begin keeps the two runs apart.
        WaitForAllWorkerThreads();
    }
    ASSERT_EQ(2u, vecSeen.size());
    for (const CSeen& seen : vecSeen) {
        EXPECT_EQ(4, seen.m_nDSPKindFound);
        EXPECT_EQ("", seen.m_strStatus);
        EXPECT_EQ(0, seen.m_bAborted);
        EXPECT_EQ(13, seen.m_nModel);
    }
}

TEST_P(InstallerThreadEnd, ClosingCarriesTheAbortFlagAndTheResult)
{
    const CRunEnd& end = GetParam();
    CScriptedInstallerThread* pThread = Begin([&end](CScriptedInstallerThread& thread) {
        thread.PostStatus("last step");
        // The step runs on until the user has pressed Abort; nothing interrupts it.
        while (end.m_bAbortDuringLastStep && !thread.IsAborted())
            std::this_thread::yield();
        return end.m_nResult;
    });
    ASSERT_NE(nullptr, pThread);
    // The shared abort flag is taken before Start because the thread may delete itself once
    // started, while the flag lives on.
    std::shared_ptr<std::atomic<int>> pbAbort = pThread->AbortFlag();
    Start(pThread);
    EXPECT_EQ(Status("last step"), Receive());
    // Pressed only after the status arrives, so the body's wait loop ends only when the press is
    // seen during the last step.
    if (end.m_bAbortDuringLastStep)
        *pbAbort = 1;
    EXPECT_EQ(Closing(end.m_bAbortDuringLastStep ? 1 : 0, end.m_nResult), Receive());
}

TEST_F(InstallerThread, AbortPressedAfterTheThreadHasGoneIsHarmless)
{
    CScriptedInstallerThread* pThread = Begin([](CScriptedInstallerThread&) { return 1; });
    ASSERT_NE(nullptr, pThread);
    std::shared_ptr<std::atomic<int>> pbAbort = pThread->AbortFlag();
    Start(pThread);
    WaitForAllWorkerThreads();  // the object has deleted itself; its closing message waits
    *pbAbort = 1;
    EXPECT_EQ(Closing(0, 1), Receive());
}

// All four combinations: the closing wParam is 1 exactly when Abort was pressed, and lParam is the
// body's result.
const CRunEnd g_aRunEnds[] = {
    {"CompletedUnaborted", false, 1},
    {"AbortedDuringLastStepThenCompleted", true, 1},
    {"AbortedThenFailed", true, 0},
    {"FailedUnaborted", false, 0},
};

INSTANTIATE_TEST_SUITE_P(Ends, InstallerThreadEnd, ::testing::ValuesIn(g_aRunEnds),
                         [](const ::testing::TestParamInfo<CRunEnd>& endInfo) { return endInfo.param.m_pszName; });

TEST_P(InstallerThreadEscape, EscapedExceptionFailsTheRunAndClosesThePort)
{
    const CEscape& escape = GetParam();
    CScriptedInstallerThread* pThread = Begin([&escape](CScriptedInstallerThread& thread) {
        // Any name opens through the fake provider.
        thread.m_port.m_strPortName = "\\\\.\\COM1";
        // Opening goes through the fixture's provider, which counts the open.
        if (!thread.m_port.ReopenPort(&thread.m_strStatus))
            return 0;
        thread.PostStatus("port open");
        escape.m_fnThrow();
        return 1;
    });
    ASSERT_NE(nullptr, pThread);
    Start(pThread);
    std::vector<CReceived> vecExpected = {Status("port open"), Closing(0, 0)};
    // The status posted before the throw arrives, then a closing message with no abort and result
    // 0, although the body would have returned 1.
    EXPECT_EQ(vecExpected, ReceiveUntilClosing());
    WaitForAllWorkerThreads();
    // One open and one close: the device was destroyed despite the exception.
    EXPECT_EQ(1, m_devices.m_nOpened.load());
    EXPECT_EQ(1, m_devices.m_nClosed.load());
}

// A standard exception, bad_alloc, a fundamental type and a class with no base each escape the
// body.
const CEscape g_aEscapes[] = {
    {"StdException", [] { throw std::runtime_error("device vanished"); }},
    {"BadAlloc", [] { throw std::bad_alloc(); }},
    {"Int", [] { throw 42; }},
    {"NotAStdException", [] { throw CNotAStdException(); }},
};

INSTANTIATE_TEST_SUITE_P(Escapes, InstallerThreadEscape, ::testing::ValuesIn(g_aEscapes),
                         [](const ::testing::TestParamInfo<CEscape>& escapeInfo) {
                             return escapeInfo.param.m_pszName;
                         });
