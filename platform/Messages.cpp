/*
 * Routes posted messages to per-thread queues through one process-wide registry, which maps names
 * to message ids, ids to payload disposers, thread ids to attached queues and window handles to
 * owner threads. PostThreadMessage and PostMessage both build a MSG and pass it to Deliver.
 * Deliver finds the target thread and pushes the message under the registry lock, or disposes its
 * payload when no queue is found. CBlockingMessageQueue attaches on construction and detaches on
 * destruction, so its lifetime bounds when it can receive.
 */
#include "platform/Messages.h"

#include <atomic>
#include <chrono>
#include <map>
#include <string>

namespace {
// One lock over names, disposers, queues and windows: posting is rare (a few messages a
// second at most), and one lock keeps "look up the queue, then push" atomic against a
// queue detaching.
struct CMessageRegistry {
    std::mutex m_mutex;
    std::map<std::string, UINT> m_mapNames;
    std::map<UINT, MessageDisposer> m_mapDisposers;
    std::map<DWORD, CMessageQueue*> m_mapQueues;
    std::map<HWND, DWORD> m_mapWindowOwners;
    // Starts at 1, so a created handle is never null and never looks like a thread message.
    uintptr_t m_nNextWindow = 1;
};

CMessageRegistry& Registry()
{
    // A function-local static is built on its first call, so posting needs no earlier init call
    // and does not depend on the order in which statics in other files are built.
    static CMessageRegistry registry;
    return registry;
}

std::atomic<DWORD> g_dwNextThreadId{1};
thread_local DWORD t_dwThreadId = 0;

// A window's messages go to its owner's queue, a thread message to idThread's.
BOOL Deliver(const MSG& msg, DWORD idThread)
{
    CMessageRegistry& registry = Registry();
    {
        std::lock_guard<std::mutex> lock(registry.m_mutex);
        if (msg.hwnd != nullptr) {
            auto itWindow = registry.m_mapWindowOwners.find(msg.hwnd);
            // A handle that was never created or is already destroyed resolves to thread 0, as a
            // null hwnd does.
            idThread = itWindow == registry.m_mapWindowOwners.end() ? 0 : itWindow->second;
        }
        auto it = registry.m_mapQueues.find(idThread);
        if (it != registry.m_mapQueues.end()) {
            // Push runs under the registry lock, so the queue cannot be detached and destroyed
            // between the lookup and the push.
            it->second->Push(msg);
            return TRUE;
        }
    }
    // This runs only after the lock scope ends, because DisposeMessage locks the same
    // non-recursive mutex.
    DisposeMessage(msg);
    return FALSE;
}
}  // namespace

DWORD AllocateThreadId()
{
    return g_dwNextThreadId++;
}

void AdoptThreadId(DWORD idThread)
{
    t_dwThreadId = idThread;
}

DWORD GetCurrentThreadId()
{
    if (t_dwThreadId == 0)
        t_dwThreadId = AllocateThreadId();
    return t_dwThreadId;
}

UINT RegisterWindowMessage(const char* pszName)
{
    if (pszName == nullptr || *pszName == '\0')
        return 0;
    CMessageRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    // Ids follow the count of names already held, e.g. the third distinct name gets
    // FIRST_REGISTERED_MESSAGE + 2. For a repeated name, emplace keeps the stored id and drops the
    // computed one.
    UINT nNext = FIRST_REGISTERED_MESSAGE + UINT(registry.m_mapNames.size());
    return registry.m_mapNames.emplace(pszName, nNext).first->second;
}

void SetMessageDisposer(UINT nMessage, MessageDisposer pfnDispose)
{
    CMessageRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    // A later call for the same id replaces the earlier disposer. A null disposer makes messages
    // of that id drop with no call.
    registry.m_mapDisposers[nMessage] = pfnDispose;
}

void DisposeMessage(const MSG& msg)
{
    MessageDisposer pfnDispose = nullptr;
    {
        CMessageRegistry& registry = Registry();
        std::lock_guard<std::mutex> lock(registry.m_mutex);
        auto it = registry.m_mapDisposers.find(msg.message);
        if (it != registry.m_mapDisposers.end())
            pfnDispose = it->second;
    }
    // The disposer is called outside the lock, so it may call back into the registry.
    if (pfnDispose != nullptr)
        pfnDispose(msg.wParam, msg.lParam);
}

void AttachThreadQueue(DWORD idThread, CMessageQueue& queue)
{
    CMessageRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    registry.m_mapQueues[idThread] = &queue;
}

void DetachThreadQueue(DWORD idThread, CMessageQueue& queue)
{
    CMessageRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    auto it = registry.m_mapQueues.find(idThread);
    // Erases only while the entry still points at this queue, so a queue attached later for the
    // same thread survives an older queue's detach.
    if (it != registry.m_mapQueues.end() && it->second == &queue)
        registry.m_mapQueues.erase(it);
}

CBlockingMessageQueue::CBlockingMessageQueue(DWORD idThread) : m_dwThreadId(idThread)
{
    AttachThreadQueue(m_dwThreadId, *this);
}

CBlockingMessageQueue::~CBlockingMessageQueue()
{
    // Push only runs under the registry lock, so once this returns no Push is in flight or can
    // follow, and what remains in m_messages is final.
    DetachThreadQueue(m_dwThreadId, *this);
    for (const MSG& msg : m_messages)
        DisposeMessage(msg);
}

void CBlockingMessageQueue::Push(const MSG& msg)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(msg);
    }
    m_cvPosted.notify_one();
}

void CBlockingMessageQueue::Get(MSG& msg)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cvPosted.wait(lock, [this] { return !m_messages.empty(); });
    TakeFront(msg);
}

BOOL CBlockingMessageQueue::Get(MSG& msg, DWORD nTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_for with a predicate returns the predicate's value, so a message pushed right at the
    // time-out is still taken.
    if (!m_cvPosted.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), [this] { return !m_messages.empty(); }))
        return FALSE;
    TakeFront(msg);
    return TRUE;
}

void CBlockingMessageQueue::TakeFront(MSG& msg)
{
    msg = m_messages.front();
    m_messages.pop_front();
}

BOOL PostThreadMessage(DWORD idThread, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return Deliver(MSG{nullptr, nMessage, wParam, lParam}, idThread);
}

HWND CreateWindowHandle(DWORD idOwnerThread)
{
    CMessageRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    // Numbers are never reused, so a stale handle can never name a newer window.
    HWND hwnd = reinterpret_cast<HWND>(registry.m_nNextWindow++);
    registry.m_mapWindowOwners[hwnd] = idOwnerThread;
    return hwnd;
}

void DestroyWindowHandle(HWND hwnd)
{
    CMessageRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    registry.m_mapWindowOwners.erase(hwnd);
}

BOOL IsWindow(HWND hwnd)
{
    CMessageRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    return registry.m_mapWindowOwners.count(hwnd) != 0 ? TRUE : FALSE;
}

BOOL PostMessage(HWND hwnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // Thread 0 has no queue, so a null window is refused like a destroyed one.
    return Deliver(MSG{hwnd, nMessage, wParam, lParam}, 0);
}
