/*
 * Tests that a worker thread started suspended with BeginThreadSuspended runs InitInstance, passes
 * its queued thread messages to OnThreadMessage in order, runs ExitInstance on WM_QUIT and deletes
 * itself, and that WaitForAllWorkerThreads returns only once every worker has ended. Each probe
 * thread posts one event message to the test thread for each of these steps, and the fixture reads
 * them from its blocking queue until the deleted event. Messages a worker leaves unhandled, or
 * that cannot be posted to an ended thread, are expected to reach the disposer registered with
 * SetMessageDisposer. The tests count those disposals through a pointer carried in wParam.
 */
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// What a probe thread reports back to the test's queue, one message per event.
struct CProbeEvents {
    // RegisterWindowMessage returns the same id for the same string, so the probe's copy of these
    // events and the fixture's copy agree.
    UINT m_nInit = RegisterWindowMessage("WorkerThreadTest init");
    UINT m_nHandled = RegisterWindowMessage("WorkerThreadTest handled");
    UINT m_nExit = RegisterWindowMessage("WorkerThreadTest exit");
    UINT m_nDeleted = RegisterWindowMessage("WorkerThreadTest deleted");
    UINT m_nWork = RegisterWindowMessage("WorkerThreadTest work");
    UINT m_nIgnored = RegisterWindowMessage("WorkerThreadTest ignored");
};

// wParam carries the address of the test's counter, and each disposed message raises it by one.
void CountDisposal(WPARAM wParam, LPARAM)
{
    ++*reinterpret_cast<int*>(wParam);
}

class CProbeThread : public CWinThread {
public:
    CProbeThread(DWORD dwObserver, BOOL bLoop) : m_dwObserver(dwObserver), m_bLoop(bLoop) {}
    // The deleted event is always the probe's last report, and EventsUntilDeleted stops on it.
    ~CProbeThread() override { Report(m_events.m_nDeleted, 0); }

    BOOL InitInstance() override
    {
        Report(m_events.m_nInit, GetCurrentThreadId());
        // Returning FALSE skips the message loop. The second test still expects an exit event, so
        // ExitInstance runs either way.
        return m_bLoop;
    }

    int ExitInstance() override
    {
        // The exit code comes from the WM_QUIT that ended the loop: a quit posted with wParam 7 is
        // reported as 7.
        int nExitCode = CWinThread::ExitInstance();
        Report(m_events.m_nExit, WPARAM(nExitCode));
        return nExitCode;
    }

    BOOL OnThreadMessage(const MSG& msg) override
    {
        // Any other message is left unhandled (FALSE), which the third test expects to end in its
        // disposer.
        if (msg.message != m_events.m_nWork)
            return FALSE;
        Report(m_events.m_nHandled, msg.wParam);
        return TRUE;
    }

private:
    void Report(UINT nEvent, WPARAM wParam) { PostThreadMessage(m_dwObserver, nEvent, wParam, 0); }

    CProbeEvents m_events;
    DWORD m_dwObserver;
    BOOL m_bLoop;
};

class WorkerThread : public ::testing::Test {
protected:
    ~WorkerThread() override { WaitForAllWorkerThreads(); }

    // The new thread's m_dwThreadId can already take posts while it is suspended; the first test
    // relies on this.
    CProbeThread* Begin(BOOL bLoop) { return BeginThreadSuspended<CProbeThread>(GetCurrentThreadId(), bLoop); }

    // The events reported until the probe deleted itself, as (event, wParam) pairs.
    std::vector<std::pair<UINT, WPARAM>> EventsUntilDeleted()
    {
        std::vector<std::pair<UINT, WPARAM>> vecEvents;
        MSG msg;
        do {
            // With no event pending this waits, so a probe that never reports deleted would hang
            // the test.
            m_queue.Get(msg);
            vecEvents.emplace_back(msg.message, msg.wParam);
        } while (msg.message != m_events.m_nDeleted);
        return vecEvents;
    }

    CProbeEvents m_events;
    // Built with the test thread's id, the same id Begin gives each probe as its observer.
    CBlockingMessageQueue m_queue{GetCurrentThreadId()};
};
}  // namespace

TEST_F(WorkerThread, MessagesPostedBeforeResumeAreHandledInOrderThenQuitEndsTheLoop)
{
    CProbeThread* pThread = Begin(TRUE);
    ASSERT_NE(nullptr, pThread);
    const DWORD dwWorker = pThread->m_dwThreadId;
    EXPECT_TRUE(PostThreadMessage(dwWorker, m_events.m_nWork, 1, 0));
    EXPECT_TRUE(PostThreadMessage(dwWorker, m_events.m_nWork, 2, 0));
    // Both work messages are queued before the resume. ResumeThread returns the previous suspend
    // count, which is 1.
    EXPECT_EQ(1u, pThread->ResumeThread());
    PostThreadMessage(dwWorker, WM_QUIT, 7, 0);

    std::vector<std::pair<UINT, WPARAM>> vecExpected = {
        {m_events.m_nInit, dwWorker}, {m_events.m_nHandled, 1}, {m_events.m_nHandled, 2},
        {m_events.m_nExit, 7},        {m_events.m_nDeleted, 0},
    };
    EXPECT_EQ(vecExpected, EventsUntilDeleted());
}

TEST_F(WorkerThread, InitInstanceFalseSkipsTheLoopAndDisposesWhatWasQueued)
{
    int nDisposed = 0;
    const UINT nCounted = RegisterWindowMessage("WorkerThreadTest counted");
    SetMessageDisposer(nCounted, CountDisposal);
    CProbeThread* pThread = Begin(FALSE);
    ASSERT_NE(nullptr, pThread);
    PostThreadMessage(pThread->m_dwThreadId, nCounted, reinterpret_cast<WPARAM>(&nDisposed), 0);
    pThread->ResumeThread();

    std::vector<std::pair<UINT, WPARAM>> vecEvents = EventsUntilDeleted();
    // Only init, exit and deleted: with no loop, nothing was handled.
    ASSERT_EQ(3u, vecEvents.size());
    EXPECT_EQ(m_events.m_nExit, vecEvents[1].first);
    // Waiting for the worker to end before reading the counter ensures its queued message has been
    // disposed of.
    WaitForAllWorkerThreads();
    EXPECT_EQ(1, nDisposed);
}

TEST_F(WorkerThread, UnhandledMessagesAreDisposedAndAnEndedThreadTakesNoMore)
{
    int nDisposed = 0;
    SetMessageDisposer(m_events.m_nIgnored, CountDisposal);
    CProbeThread* pThread = Begin(TRUE);
    ASSERT_NE(nullptr, pThread);
    const DWORD dwWorker = pThread->m_dwThreadId;
    pThread->ResumeThread();
    PostThreadMessage(dwWorker, m_events.m_nIgnored, reinterpret_cast<WPARAM>(&nDisposed), 0);
    PostThreadMessage(dwWorker, WM_QUIT, 0, 0);
    EventsUntilDeleted();
    WaitForAllWorkerThreads();
    EXPECT_EQ(1, nDisposed);

    // A post to an ended thread fails, yet the message is still expected to go to its disposer, so
    // the count reaches 2.
    EXPECT_FALSE(PostThreadMessage(dwWorker, m_events.m_nIgnored, reinterpret_cast<WPARAM>(&nDisposed), 0));
    EXPECT_EQ(2, nDisposed);
}

TEST_F(WorkerThread, WaitForAllReturnsOnlyWhenEveryThreadHasEnded)
{
    constexpr int kThreads = 3;
    for (int n = 0; n < kThreads; ++n) {
        CProbeThread* pThread = Begin(TRUE);
        ASSERT_NE(nullptr, pThread);
        const DWORD dwWorker = pThread->m_dwThreadId;
        pThread->ResumeThread();
        PostThreadMessage(dwWorker, WM_QUIT, 0, 0);
    }
    WaitForAllWorkerThreads();
    int nDeleted = 0;
    MSG msg;
    // With a second argument of 0, Get returns false once the queue is empty instead of waiting.
    // Every deleted event is already queued, because each probe reports it before its thread ends.
    while (m_queue.Get(msg, 0))
        nDeleted += msg.message == m_events.m_nDeleted ? 1 : 0;
    EXPECT_EQ(kThreads, nDeleted);
}
