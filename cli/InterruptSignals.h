#pragma once
// Ctrl-C (SIGINT), SIGTERM and SIGHUP must not end the process in the middle of programming
// the unit. While this object lives they are blocked and read from a descriptor, so the
// front end decides what each means; SIGPIPE is ignored, so a closed output cannot end the
// run either. Build it before any other thread starts: threads inherit the blocked mask, so
// no signal lands in a worker's system call.
#include <csignal>

class CInterruptSignals {
public:
    CInterruptSignals();
    ~CInterruptSignals();
    CInterruptSignals(const CInterruptSignals&) = delete;
    CInterruptSignals& operator=(const CInterruptSignals&) = delete;

    // Readable while a signal waits; -1 when the system gave no descriptor.
    int Fd() const { return m_nFd; }
    // The next signal that came, 0 when none waits.
    int Take();

private:
    sigset_t m_oldMask;
    struct sigaction m_oldPipeAction;
    int m_nFd;
};
