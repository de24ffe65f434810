#pragma once
// A worker thread in the manner of MFC's CWinThread: created suspended with its message
// queue already in place, resumed, then InitInstance and (when that returns TRUE) a
// message loop that ends on WM_QUIT. The object deletes itself when its thread ends.
#include <memory>
#include <utility>

#include "platform/Messages.h"
#include "platform/Types.h"

class CResumeGate;

class CWinThread {
public:
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Starts the thread held before InitInstance. FALSE when the system gives no thread.
    BOOL CreateThread();
    // Lets the thread run; returns the previous suspend count. Once it has returned the
    // object may already be gone: the caller keeps only the thread id.
    DWORD ResumeThread();

    virtual BOOL InitInstance();
    // Returns the exit code that came with WM_QUIT.
    virtual int ExitInstance();
    // Every message but WM_QUIT; FALSE leaves it unhandled, and its payload is disposed.
    virtual BOOL OnThreadMessage(const MSG& msg);

    const DWORD m_dwThreadId;

protected:
    CWinThread();

private:
    void Run();
    void RunMessageLoop();

    int m_nExitCode = 0;
    CBlockingMessageQueue m_queue;
    std::shared_ptr<CResumeGate> m_pResumeGate;
};

// Builds a TThread and creates its thread suspended; null (and nothing left) on failure.
template <class TThread, class... TArgs>
TThread* BeginThreadSuspended(TArgs&&... args)
{
    TThread* pThread = new TThread(std::forward<TArgs>(args)...);
    if (!pThread->CreateThread()) {
        delete pThread;
        return nullptr;
    }
    return pThread;
}

// Returns once every worker thread created so far has ended (front ends and tests call it
// before they exit). A thread created but never resumed would be waited for forever.
void WaitForAllWorkerThreads();
