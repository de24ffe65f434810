#pragma once
// Thread messages in the Win32 manner: registered message ids, one ordered queue per
// thread, posting to a thread or to a window handle owned by a thread. A message may carry
// a heap payload; whoever receives it owns it, and a message that is never received (no
// such thread or window, or still queued when its queue goes) is handed to the disposer
// registered for its id, so the payload is freed exactly once either way.
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/Types.h"

constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_USER = 0x0400;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT FIRST_REGISTERED_MESSAGE = 0xC000;

struct MSG {
    HWND hwnd = nullptr;  // null for a thread message
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The calling thread's id: our own numbering, from 1, never reused within a process.
DWORD GetCurrentThreadId();
// A fresh id for a thread that is about to be started (the worker takes it on entry).
DWORD AllocateThreadId();
void AdoptThreadId(DWORD idThread);

// Same name, same id; ids start at FIRST_REGISTERED_MESSAGE. 0 for an empty or null name.
UINT RegisterWindowMessage(const char* pszName);

typedef void (*MessageDisposer)(WPARAM wParam, LPARAM lParam);
void SetMessageDisposer(UINT nMessage, MessageDisposer pfnDispose);
// Frees the payload of a message that no one will handle.
void DisposeMessage(const MSG& msg);

// Where the messages of one thread go. The GUI puts one on Qt's event queue; the CLI,
// the workers and the tests use CBlockingMessageQueue. A queue must detach itself
// (DetachThreadQueue) in its own destructor, before its storage goes.
class CMessageQueue {
public:
    virtual ~CMessageQueue() = default;
    // Takes the message, payload and all. Called with the registry locked: must not post.
    virtual void Push(const MSG& msg) = 0;
};

// From now on, messages for idThread go to queue (in place of any queue before it).
void AttachThreadQueue(DWORD idThread, CMessageQueue& queue);
// Once this returns, nothing more reaches queue; a later queue of the thread stays.
void DetachThreadQueue(DWORD idThread, CMessageQueue& queue);

class CBlockingMessageQueue final : public CMessageQueue {
public:
    explicit CBlockingMessageQueue(DWORD idThread);
    ~CBlockingMessageQueue() override;  // disposes what was never taken
    CBlockingMessageQueue(const CBlockingMessageQueue&) = delete;
    CBlockingMessageQueue& operator=(const CBlockingMessageQueue&) = delete;

    void Push(const MSG& msg) override;
    // Waits for the next message.
    void Get(MSG& msg);
    // Waits at most nTimeoutMs; FALSE when nothing came.
    BOOL Get(MSG& msg, DWORD nTimeoutMs);

private:
    void TakeFront(MSG& msg);  // m_mutex held, queue not empty

    DWORD m_dwThreadId;
    std::mutex m_mutex;
    std::condition_variable m_cvPosted;
    std::deque<MSG> m_messages;
};

// FALSE (payload disposed) when the thread has no queue.
BOOL PostThreadMessage(DWORD idThread, UINT nMessage, WPARAM wParam, LPARAM lParam);

// A window as far as messages go: a handle whose messages go to its owner thread's queue.
HWND CreateWindowHandle(DWORD idOwnerThread);
void DestroyWindowHandle(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// FALSE (payload disposed) when hwnd is no longer a window or its owner has no queue.
BOOL PostMessage(HWND hwnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
