#include "sim/PtyUnitLine.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/TermiosSerialDevice.h"

namespace {
constexpr uint64_t kNsPerSecond = 1000000000u;
// The installer's bytes are taken from the pty as the line carries them, a chunk at a time;
// the rest waits there, so a long write fills the pty as it fills a UART's transmit buffer.
constexpr size_t kReceiveChunk = 256;
}  // namespace

std::unique_ptr<CPtyUnitLine> CPtyUnitLine::Open(std::string* pstrError)
{
    std::unique_ptr<CPtyUnitLine> pLine(new CPtyUnitLine());
    if (!pLine->Setup()) {
        *pstrError = pLine->Error();
        return nullptr;
    }
    return pLine;
}

CPtyUnitLine::~CPtyUnitLine()
{
    if (m_nWatch >= 0)
        ::close(m_nWatch);
    if (m_nMaster >= 0)
        ::close(m_nMaster);
}

bool CPtyUnitLine::Fail(const std::string& strWhat)
{
    m_strError = "pseudo-terminal: " + strWhat + ": " + std::strerror(errno);
    return false;
}

// The slave is opened once to make it a raw line at the unit's power-on speed, then closed:
// from then on the master is hung up until the installer opens it.
bool CPtyUnitLine::Setup()
{
    m_nMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char szName[128] = {};
    if (m_nMaster < 0 || ::grantpt(m_nMaster) != 0 || ::unlockpt(m_nMaster) != 0 ||
        ::ptsname_r(m_nMaster, szName, sizeof szName) != 0)
        return Fail("cannot open one");
    m_strSlavePath = szName;
    const int nSlave = ::open(szName, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (nSlave < 0)
        return Fail("cannot open " + m_strSlavePath);
    termios tio{};
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    const bool bRaw = LineSettingsToTermios(CLineSettings(), tio) && ::tcsetattr(nSlave, TCSANOW, &tio) == 0;
    ::close(nSlave);
    if (!bRaw)
        return Fail("cannot set up " + m_strSlavePath);
    m_nWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_nWatch < 0 || ::inotify_add_watch(m_nWatch, szName, IN_OPEN) < 0)
        return Fail("cannot watch " + m_strSlavePath);
    return true;
}

uint64_t CPtyUnitLine::ElapsedNs() const
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_start)
                        .count());
}

CPtyUnitLine::EServe CPtyUnitLine::Serve(uint64_t nMs, int nStopFd)
{
    const uint64_t nEndNs = ElapsedNs() + nMs * SIM_NS_PER_MS;
    for (;;) {
        if (!Step())
            return PS_FAILED;
        if (ElapsedNs() >= nEndNs)
            return PS_TIME_UP;
        const EServe eWait = Wait(std::min(nEndNs, m_scheduler.NextTime()), nStopFd);
        if (eWait != PS_TIME_UP)
            return eWait;
    }
}

// Everything due by now, in the order a line would see it: the port's state and speed as
// they are, the unit's events, the installer's new bytes, what reached the installer.
bool CPtyUnitLine::Step()
{
    if (!FollowPort())
        return false;
    m_scheduler.RunUntil(ElapsedNs());
    return ReadInstaller() && WriteInstaller();
}

bool CPtyUnitLine::HungUp() const
{
    pollfd pfd{m_nMaster, 0, 0};
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLHUP) != 0;
}

// The opens inotify reported are only a reason to look; the hang-up says whether the port is
// open now. A speed the table lacks is a line nothing gets through.
bool CPtyUnitLine::FollowPort()
{
    alignas(inotify_event) char acEvents[4096];
    ssize_t nRead = 0;
    while ((nRead = ::read(m_nWatch, acEvents, sizeof acEvents)) > 0) {
    }
    if (nRead < 0 && errno != EAGAIN && errno != EINTR)
        return Fail("cannot follow " + m_strSlavePath);
    m_line.SetOpen(!HungUp());
    termios tio{};
    CLineSettings settings;
    if (::tcgetattr(m_nMaster, &tio) != 0 || !LineSettingsFromTermios(tio, settings))
        settings.m_dwBaudRate = 0;
    m_line.SetInstallerSettings(settings);
    return true;
}

// Bytes the installer wrote before closing its port are still read; then the master reports
// EIO for the hang-up, which only means there is nothing more.
bool CPtyUnitLine::ReadInstaller()
{
    BYTE ab[kReceiveChunk];
    while (m_line.InstallerIdleAt() <= m_scheduler.Now()) {
        const ssize_t nRead = ::read(m_nMaster, ab, sizeof ab);
        if (nRead > 0) {
            m_line.WriteFromInstaller(ab, size_t(nRead));
            continue;
        }
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0 && (errno == EAGAIN || errno == EIO))
            return true;
        return Fail("cannot read from the installer");
    }
    return true;
}

// What the installer's port cannot take at once overruns it and is lost, as on a UART.
bool CPtyUnitLine::WriteInstaller()
{
    BYTE ab[kReceiveChunk];
    size_t nTaken = 0;
    while ((nTaken = m_line.TakeInput(ab, sizeof ab)) > 0) {
        if (::write(m_nMaster, ab, nTaken) < 0 && errno != EAGAIN && errno != EIO)
            return Fail("cannot write to the installer");
    }
    return true;
}

// Until nUntilNs, a byte from the installer the unit's UART can take, an open of the port,
// or the stop fd. The master is watched for its hang-up too while the port is open; while it
// is hung up it would wake the wait at once, so only the open can end that.
CPtyUnitLine::EServe CPtyUnitLine::Wait(uint64_t nUntilNs, int nStopFd)
{
    const bool bLineFree = m_line.InstallerIdleAt() <= m_scheduler.Now();
    pollfd afd[3] = {{m_nWatch, POLLIN, 0}, {nStopFd, POLLIN, 0}, {m_nMaster, short(bLineFree ? POLLIN : 0), 0}};
    const nfds_t nFds = m_line.IsOpen() ? 3 : 2;
    const uint64_t nNowNs = ElapsedNs();
    const uint64_t nWaitNs = nUntilNs > nNowNs ? nUntilNs - nNowNs : 0;
    const timespec wait{time_t(nWaitNs / kNsPerSecond), long(nWaitNs % kNsPerSecond)};
    if (::ppoll(afd, nFds, &wait, nullptr) < 0 && errno != EINTR) {
        Fail("cannot wait");
        return PS_FAILED;
    }
    if ((afd[2].revents & (POLLERR | POLLNVAL)) != 0) {
        m_strError = "pseudo-terminal: the master failed";
        return PS_FAILED;
    }
    return (afd[1].revents & POLLIN) != 0 ? PS_STOPPED : PS_TIME_UP;
}
