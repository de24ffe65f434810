#include "sim/UnitSimProgram.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "sim/PtyUnitLine.h"
#include "sim/Unit.h"
#include "sim/UnitOracle.h"
#include "sim/UnitScenarios.h"
#include "sim/UnitSimOptions.h"
#include "sim/UnitStateKeeper.h"

namespace {
constexpr const char* kProgram = "vivora-unit-sim: ";
// How often a running unit's memories are compared with the state file, and saved if changed:
// a crash loses at most this much of a run.
constexpr uint64_t kKeepEveryMs = 2000;

bool Warn(std::ostream& err, const std::string& strWhy)
{
    err << kProgram << strWhy << std::endl;
    return false;
}

int Complain(std::ostream& err, const std::string& strWhy, int nExit)
{
    Warn(err, strWhy);
    return nExit;
}

int CheckState(const std::string& strPath, std::ostream& out, std::ostream& err)
{
    CUnitMemories memories;
    std::string strError;
    if (!memories.Load(strPath, &strError))
        return Complain(err, strError, UNIT_SIM_EXIT_USAGE);
    out << OracleReport(memories);
    const std::vector<COracleCheck> aChecks = CheckRelease309(memories);
    const bool bAllHold =
        std::all_of(aChecks.begin(), aChecks.end(), [](const COracleCheck& check) { return check.m_bHolds; });
    return bAllHold ? UNIT_SIM_EXIT_OK : UNIT_SIM_EXIT_FAILED;
}

// The stop signals are blocked and read from a descriptor the serving loop waits on, so a stop
// always falls between two steps of the unit. -1 when that cannot be set up.
int OpenStopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals, nSignal);
    if (::sigprocmask(SIG_BLOCK, &signals, nullptr) != 0)
        return -1;
    return ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

// A symbolic link to the pty, put in place of whatever had the path; removed at exit while it
// still points to this pty.
class CSlaveLink {
public:
    CSlaveLink() = default;
    CSlaveLink(const CSlaveLink&) = delete;
    CSlaveLink& operator=(const CSlaveLink&) = delete;
    ~CSlaveLink()
    {
        char szTarget[PATH_MAX] = {};
        if (!m_strPath.empty() && ::readlink(m_strPath.c_str(), szTarget, sizeof szTarget - 1) > 0 &&
            m_strTarget == szTarget)
            ::unlink(m_strPath.c_str());
    }

    bool Create(const std::string& strPath, const std::string& strTarget, std::string* pstrError)
    {
        const std::string strTemporary = strPath + ".new" + std::to_string(::getpid());
        ::unlink(strTemporary.c_str());
        if (::symlink(strTarget.c_str(), strTemporary.c_str()) != 0 ||
            ::rename(strTemporary.c_str(), strPath.c_str()) != 0) {
            ::unlink(strTemporary.c_str());
            *pstrError = "--link " + strPath + ": no link can be put there";
            return false;
        }
        m_strPath = strPath;
        m_strTarget = strTarget;
        return true;
    }

private:
    std::string m_strPath;
    std::string m_strTarget;
};

// Until a stop signal or a failure of the pty; the state file follows the memories meanwhile.
bool ServeUntilStopped(CPtyUnitLine& line, const CUnit& unit, CUnitStateKeeper& state, int nStopFd,
                       std::ostream& err)
{
    std::string strError;
    for (;;) {
        const CPtyUnitLine::EServe eServe = line.Serve(kKeepEveryMs, nStopFd);
        if (eServe == CPtyUnitLine::PS_STOPPED)
            return true;
        if (eServe == CPtyUnitLine::PS_FAILED)
            return Warn(err, line.Error());
        if (!state.Keep(unit.Memories(), &strError))
            Warn(err, strError);
    }
}

bool SaveAtExit(const CUnitSimOptions& options, const CUnit& unit, CUnitStateKeeper& state, std::ostream& err)
{
    std::string strError;
    bool bSaved = state.Keep(unit.Memories(), &strError) || Warn(err, strError);
    if (!options.m_strTranscriptPath.empty() && !unit.Transcript().WriteTo(options.m_strTranscriptPath, &strError))
        bSaved = Warn(err, strError);
    return bSaved;
}

// The unit on the pty until stopped; the pty's path on the first line of out says it is ready.
int ServeUnit(const CUnitSimOptions& options, CUnitStateKeeper& state, const CUnitMemories& memories,
              std::ostream& out, std::ostream& err)
{
    std::string strError;
    std::unique_ptr<CPtyUnitLine> pLine = CPtyUnitLine::Open(&strError);
    if (!pLine)
        return Complain(err, strError, UNIT_SIM_EXIT_FAILED);
    CSlaveLink link;
    if (!options.m_strLinkPath.empty() && !link.Create(options.m_strLinkPath, pLine->SlavePath(), &strError))
        return Complain(err, strError, UNIT_SIM_EXIT_USAGE);
    const int nStopFd = OpenStopSignals();
    if (nStopFd < 0)
        return Complain(err, "the stop signals cannot be caught", UNIT_SIM_EXIT_FAILED);
    CSimLineLink cable(pLine->Line());
    CUnit unit(pLine->Scheduler(), cable, memories, options.m_faults);
    pLine->Line().Connect(&unit);
    if (FindUnitScenario(options.m_strScenario)->m_bPresent)
        unit.SwitchOn();
    out << pLine->SlavePath() << std::endl;
    const bool bServed = ServeUntilStopped(*pLine, unit, state, nStopFd, err);
    pLine->Line().Connect(nullptr);
    ::close(nStopFd);
    return SaveAtExit(options, unit, state, err) && bServed ? UNIT_SIM_EXIT_OK : UNIT_SIM_EXIT_FAILED;
}
}  // namespace

int UnitSimMain(int nArgs, const char* const* apszArgs, std::ostream& out, std::ostream& err)
{
    CUnitSimOptions options;
    std::string strError;
    if (!ParseUnitSimOptions(nArgs, apszArgs, &options, &strError))
        return Complain(err, strError + " (--help lists the options)", UNIT_SIM_EXIT_USAGE);
    if (options.m_bHelp) {
        out << UnitSimUsage();
        return UNIT_SIM_EXIT_OK;
    }
    if (options.m_bCheck)
        return CheckState(options.m_strStatePath, out, err);
    ::signal(SIGPIPE, SIG_IGN);  // a reader of our output gone is no reason to lose the state
    CUnitStateKeeper state(options.m_strStatePath);
    CUnitMemories memories;
    if (!state.Start(BuildScenarioMemories(*FindUnitScenario(options.m_strScenario)), &memories, &strError))
        return Complain(err, strError, UNIT_SIM_EXIT_USAGE);
    return ServeUnit(options, state, memories, out, err);
}
