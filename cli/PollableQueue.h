#pragma once
// The terminal front end's message queue: besides the messages it has a descriptor that is
// readable when one may have come, so that one poll() waits for messages, signals and input.
#include <deque>
#include <mutex>

#include "platform/Messages.h"

class CPollableMessageQueue final : public CMessageQueue {
public:
    explicit CPollableMessageQueue(DWORD idThread);
    ~CPollableMessageQueue() override;  // disposes what was never taken
    CPollableMessageQueue(const CPollableMessageQueue&) = delete;
    CPollableMessageQueue& operator=(const CPollableMessageQueue&) = delete;

    void Push(const MSG& msg) override;
    // The oldest message; false when there is none.
    bool TryGet(MSG& msg);
    int Fd() const { return m_nEventFd; }
    // Call once the descriptor was found readable, before taking the messages.
    void ClearWakeups();

private:
    DWORD m_dwThreadId;
    int m_nEventFd;
    std::mutex m_mutex;
    std::deque<MSG> m_messages;
};
