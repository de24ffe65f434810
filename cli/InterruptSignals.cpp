/*
 * Blocks SIGINT, SIGTERM and SIGHUP for the calling thread and reads them from a nonblocking
 * signalfd. It also ignores SIGPIPE, and it restores the old mask and action on destruction.
 */
#include "cli/InterruptSignals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {
const int g_anInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t InterruptSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int nSignal : g_anInterrupts)
        sigaddset(&set, nSignal);
    return set;
}
}  // namespace

CInterruptSignals::CInterruptSignals()
{
    const sigset_t set = InterruptSet();
    // The signals are blocked before the signalfd is made, so that their default action cannot
    // run.
    pthread_sigmask(SIG_BLOCK, &set, &m_oldMask);
    m_nFd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &m_oldPipeAction);
}

// Signals still waiting are taken first: unblocked, they would end the process.
CInterruptSignals::~CInterruptSignals()
{
    while (Take() != 0) {
    }
    if (m_nFd >= 0)
        close(m_nFd);
    // The setup is undone in reverse order.
    sigaction(SIGPIPE, &m_oldPipeAction, nullptr);
    pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
}

int CInterruptSignals::Take()
{
    signalfd_siginfo info;
    // The descriptor is nonblocking, so the read fails and 0 is returned when nothing waits; a
    // short read also gives 0.
    if (m_nFd < 0 || read(m_nFd, &info, sizeof info) != ssize_t(sizeof info))
        return 0;
    return int(info.ssi_signo);
}
