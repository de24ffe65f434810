#include "cli/PollableQueue.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

CPollableMessageQueue::CPollableMessageQueue(DWORD idThread)
    : m_dwThreadId(idThread), m_nEventFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    AttachThreadQueue(m_dwThreadId, *this);
}

CPollableMessageQueue::~CPollableMessageQueue()
{
    DetachThreadQueue(m_dwThreadId, *this);
    for (const MSG& msg : m_messages)
        DisposeMessage(msg);
    if (m_nEventFd >= 0)
        close(m_nEventFd);
}

// The message is queued before the wake-up is written, so whoever wakes finds it.
void CPollableMessageQueue::Push(const MSG& msg)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(msg);
    }
    const uint64_t nOne = 1;
    // It fails only with the counter full of earlier wake-ups: the reader is woken already.
    [[maybe_unused]] const ssize_t nWritten = write(m_nEventFd, &nOne, sizeof nOne);
}

bool CPollableMessageQueue::TryGet(MSG& msg)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_messages.empty())
        return false;
    msg = m_messages.front();
    m_messages.pop_front();
    return true;
}

void CPollableMessageQueue::ClearWakeups()
{
    uint64_t nCount = 0;
    // It fails only when there is nothing to clear.
    [[maybe_unused]] const ssize_t nRead = read(m_nEventFd, &nCount, sizeof nCount);
}
