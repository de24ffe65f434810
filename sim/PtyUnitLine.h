#pragma once
// The simulated line served on a pseudo-terminal in real time: the installer opens the slave
// as its serial port, and the line's unit end (a CSimLine, so the same pacing, speeds and
// losses as in virtual time) is fed from the master. The scheduler runs on the monotonic
// clock, from the moment the pty was opened.
//
// The speed the installer set is read from the master: on Linux the master's termios calls
// act on the slave. The driver holds no slave fd, so the master hangs up whenever the
// installer has closed its port; that is how the driver knows the port is closed, and what the
// unit sends then is lost, as on a real port. The slave keeps its settings while closed, as a
// UART does. A hung-up master ends every poll at once, so it is left out of the wait until
// inotify reports the next open of the slave.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "sim/SimLine.h"
#include "sim/SimScheduler.h"

class CPtyUnitLine {
public:
    // Null with a message when no pseudo-terminal can be set up.
    static std::unique_ptr<CPtyUnitLine> Open(std::string* pstrError);
    ~CPtyUnitLine();
    CPtyUnitLine(const CPtyUnitLine&) = delete;
    CPtyUnitLine& operator=(const CPtyUnitLine&) = delete;

    const std::string& SlavePath() const { return m_strSlavePath; }
    CSimScheduler& Scheduler() { return m_scheduler; }
    CSimLine& Line() { return m_line; }

    enum EServe { PS_TIME_UP, PS_STOPPED, PS_FAILED };
    // Serves the line for nMs of real time, or until nStopFd (-1: none) turns readable.
    // PS_FAILED leaves the reason in Error().
    EServe Serve(uint64_t nMs, int nStopFd);
    const std::string& Error() const { return m_strError; }

private:
    CPtyUnitLine() = default;
    bool Setup();
    uint64_t ElapsedNs() const;
    bool Step();
    bool HungUp() const;
    bool FollowPort();
    bool ReadInstaller();
    bool WriteInstaller();
    EServe Wait(uint64_t nUntilNs, int nStopFd);
    bool Fail(const std::string& strWhat);

    int m_nMaster = -1;
    int m_nWatch = -1;  // inotify on the slave's opens: only a wake-up, the hang-up tells
    std::string m_strSlavePath;
    std::string m_strError;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    CSimScheduler m_scheduler;
    CSimLine m_line{m_scheduler};
};
