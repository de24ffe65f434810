/*
 * Runs each worker on a std::thread that takes on the id allocated at construction and blocks on a
 * shared resume gate. ResumeThread opens the gate; the thread then runs InitInstance, the message
 * loop when InitInstance returns TRUE, and ExitInstance, and deletes its object. Each std::thread
 * is filed by id in one process-wide registry. A thread that ends marks its id, the next
 * CreateThread joins those, and WaitForAllWorkerThreads joins the rest.
 */
#include "platform/WorkerThread.h"

#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Shared by the creator and the thread, so that ResumeThread never touches an object the
// thread may already have deleted.
class CResumeGate {
public:
    // Returns 1 on the first call and 0 on every later one, as a suspend count would: the thread
    // was held once, and opening again changes nothing.
    DWORD Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        DWORD dwPrevious = m_bOpen ? 0 : 1;
        m_bOpen = true;
        m_cvOpened.notify_all();
        return dwPrevious;
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers an Open that came before Wait as well as spurious wake-ups.
        m_cvOpened.wait(lock, [this] { return m_bOpen; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cvOpened;
    bool m_bOpen = false;
};

namespace {
// The std::thread of every worker, so that each one is joined: the finished ones when the
// next thread is created, the rest by WaitForAllWorkerThreads.
struct CThreadRegistry {
    std::mutex m_mutex;
    std::map<DWORD, std::thread> m_mapThreads;
    std::vector<DWORD> m_vecFinished;
};

CThreadRegistry& Threads()
{
    static CThreadRegistry registry;
    return registry;
}

void JoinAll(std::vector<std::thread>& vecThreads)
{
    for (std::thread& thread : vecThreads)
        thread.join();
}

// Files the new thread and hands back the finished ones for joining.
std::vector<std::thread> Register(DWORD dwThreadId, std::thread thread)
{
    CThreadRegistry& registry = Threads();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    std::vector<std::thread> vecFinished;
    // An id whose thread WaitForAllWorkerThreads already took out is no longer in the map and is
    // skipped.
    for (DWORD dwId : registry.m_vecFinished) {
        auto it = registry.m_mapThreads.find(dwId);
        if (it != registry.m_mapThreads.end()) {
            vecFinished.push_back(std::move(it->second));
            registry.m_mapThreads.erase(it);
        }
    }
    registry.m_vecFinished.clear();
    registry.m_mapThreads[dwThreadId] = std::move(thread);
    return vecFinished;
}

void MarkFinished(DWORD dwThreadId)
{
    CThreadRegistry& registry = Threads();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    registry.m_vecFinished.push_back(dwThreadId);
}
}  // namespace

CWinThread::CWinThread()
    : m_dwThreadId(AllocateThreadId()), m_queue(m_dwThreadId), m_pResumeGate(std::make_shared<CResumeGate>())
{
}

CWinThread::~CWinThread() = default;

BOOL CWinThread::CreateThread()
{
    DWORD dwId = m_dwThreadId;
    std::shared_ptr<CResumeGate> pGate = m_pResumeGate;
    std::thread thread;
    try {
        // Only the copies dwId and pGate are used once Run returns, because Run deletes the object
        // that this points to.
        thread = std::thread([this, dwId, pGate] {
            AdoptThreadId(dwId);
            pGate->Wait();
            Run();  // deletes this
            // The thread is still running when it is marked, so a later join of it waits only for
            // this lambda to return.
            MarkFinished(dwId);
        });
    } catch (const std::system_error&) {
        return FALSE;
    }
    // Register hands the finished threads back, and they are joined after its lock is released, so
    // a thread that is ending can still take the lock in MarkFinished.
    std::vector<std::thread> vecFinished = Register(dwId, std::move(thread));
    JoinAll(vecFinished);
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    // The local copy keeps the gate alive while Open runs, even if the woken thread deletes this
    // object and its member pointer meanwhile.
    std::shared_ptr<CResumeGate> pGate = m_pResumeGate;
    return pGate->Open();
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return m_nExitCode;
}

BOOL CWinThread::OnThreadMessage(const MSG&)
{
    return FALSE;
}

void CWinThread::Run()
{
    if (InitInstance())
        RunMessageLoop();
    ExitInstance();
    // No member may be touched after this line, so CreateThread's lambda goes on with its own
    // captured values.
    delete this;
}

void CWinThread::RunMessageLoop()
{
    MSG msg;
    // Get blocks until a message comes; WM_QUIT ends the loop without being passed to
    // OnThreadMessage.
    for (m_queue.Get(msg); msg.message != WM_QUIT; m_queue.Get(msg)) {
        if (!OnThreadMessage(msg))
            DisposeMessage(msg);
    }
    m_nExitCode = int(msg.wParam);
}

void WaitForAllWorkerThreads()
{
    CThreadRegistry& registry = Threads();
    // The loop repeats because threads that are being joined may create new workers, which land in
    // the emptied map.
    for (;;) {
        std::vector<std::thread> vecThreads;
        {
            std::lock_guard<std::mutex> lock(registry.m_mutex);
            if (registry.m_mapThreads.empty())
                return;
            for (auto& entry : registry.m_mapThreads)
                vecThreads.push_back(std::move(entry.second));
            registry.m_mapThreads.clear();
            registry.m_vecFinished.clear();
        }
        JoinAll(vecThreads);
    }
}
