/*
 * Runs vivora-unit-sim from the test build directory as a child process through posix_spawn, with
 * its stdout, and for Run also its stderr, on pipes drained with poll. Start spawns the program
 * and reads until a first line arrives, which it keeps as the pty path. Stop sends a signal,
 * drains the pipes until they close or a 30 s deadline passes, kills a program still writing-open,
 * and reaps its exit code. Run does the same on a temporary object that runs to its end.
 * CScratchDir makes a mkdtemp directory under the system temp path and removes it recursively.
 */
#include "UnitSimProcessFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

extern char** environ;

namespace {
// TEST_BINARY_DIR comes from the build, so the program is taken from the build tree.
const std::string kProgramPath = std::string(TEST_BINARY_DIR) + "/sim/vivora-unit-sim";
// Generous for a loaded machine: the program is ready and ends within milliseconds normally.
constexpr int kProcessMs = 30000;

// Setting -1 makes a second call harmless and is what ReadOutput, Stop and Run test for when they
// ask whether a pipe has closed.
void CloseFd(int& nFd)
{
    if (nFd >= 0)
        ::close(nFd);
    nFd = -1;
}
// A pipe is closed once the program has closed its end.
void TakeOutput(const pollfd& pfd, int& nFd, std::string& strOutput)
{
    // poll leaves revents 0 for a descriptor of -1. Any event, POLLHUP included, leads to a read,
    // and a read of 0 or an error closes the descriptor.
    if (pfd.revents == 0)
        return;
    char ac[512];
    const ssize_t nRead = ::read(nFd, ac, sizeof ac);
    if (nRead <= 0)
        CloseFd(nFd);
    else
        strOutput.append(ac, size_t(nRead));
}
}  // namespace

// A program still running is killed and reaped, so no child outlives a failed test.
CUnitSimProcess::~CUnitSimProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        Wait();
    }
    CloseFd(m_nOut);
    CloseFd(m_nErr);
}

bool CUnitSimProcess::Spawn(const std::vector<std::string>& astrArgs, bool bCaptureErr)
{
    int anOut[2] = {-1, -1};
    int anErr[2] = {-1, -1};
    // With close-on-exec the child keeps none of the pipe ends but the dup2 copies on its stdout
    // and stderr, because dup2 copies do not carry the flag.
    if (::pipe2(anOut, O_CLOEXEC) != 0 || (bCaptureErr && ::pipe2(anErr, O_CLOEXEC) != 0))
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without bCaptureErr the child inherits the test's stderr, so its messages appear in the test
    // output.
    posix_spawn_file_actions_adddup2(&actions, anOut[1], STDOUT_FILENO);
    if (bCaptureErr)
        posix_spawn_file_actions_adddup2(&actions, anErr[1], STDERR_FILENO);
    std::vector<char*> apszArgv{const_cast<char*>(kProgramPath.c_str())};
    for (const std::string& str : astrArgs)
        apszArgv.push_back(const_cast<char*>(str.c_str()));
    apszArgv.push_back(nullptr);
    const int nSpawn = ::posix_spawn(&m_pid, kProgramPath.c_str(), &actions, nullptr, apszArgv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(anOut[1]);
    if (bCaptureErr)
        ::close(anErr[1]);
    m_nOut = anOut[0];
    // When stderr is not captured anErr[0] is still -1, so ReadOutput watches stdout alone.
    m_nErr = anErr[0];
    // m_pid -1 on failure keeps Stop and the destructor from signalling.
    if (nSpawn != 0)
        m_pid = -1;
    return nSpawn == 0;
}

void CUnitSimProcess::ReadOutput(bool bLine)
{
    // There is one deadline for the whole read, and each poll gets only the time left, so repeated
    // wakeups cannot stretch it past 30 s.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProcessMs);
    // With bLine the loop ends as soon as m_strOut holds a newline; anything read after that
    // newline stays in m_strOut.
    while ((m_nOut >= 0 || m_nErr >= 0) && !(bLine && m_strOut.find('\n') != std::string::npos)) {
        const auto nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd afd[2] = {{m_nOut, POLLIN, 0}, {m_nErr, POLLIN, 0}};
        // A timeout or poll error returns with pipes still open, which Stop and Run take as a
        // program that has not ended.
        if (nLeft.count() <= 0 || ::poll(afd, 2, int(nLeft.count())) <= 0)
            return;
        TakeOutput(afd[0], m_nOut, m_strOut);
        TakeOutput(afd[1], m_nErr, m_strErr);
    }
}

int CUnitSimProcess::Wait()
{
    int nStatus = 0;
    const pid_t pid = m_pid;
    m_pid = -1;
    // m_pid is cleared before reaping so that a later Stop or the destructor does nothing. Death
    // by a signal or a failed waitpid gives -1.
    if (::waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus))
        return -1;
    return WEXITSTATUS(nStatus);
}

bool CUnitSimProcess::Start(const std::vector<std::string>& astrArgs)
{
    if (!Spawn(astrArgs, false))
        return false;
    // Only stdout is piped here, and the read returns at the first newline, at close, or at the
    // deadline.
    ReadOutput(true);
    const size_t nEnd = m_strOut.find('\n');
    if (nEnd == std::string::npos)
        return false;
    // The newline is dropped, so output "P\nmore" gives the path "P".
    m_strPtyPath = m_strOut.substr(0, nEnd);
    return true;
}

// The output closes when the program ends; one that does not end in time is killed.
int CUnitSimProcess::Stop(int nSignal)
{
    if (m_pid <= 0)
        return -1;
    ::kill(m_pid, nSignal);
    ReadOutput(false);
    // An open stdout after the deadline means the program did not end, so it is killed and Wait
    // reports -1.
    if (m_nOut >= 0)
        ::kill(m_pid, SIGKILL);
    return Wait();
}

// A local object owns the pipes and pid, so its destructor closes them on every return path.
CUnitSimProcess::CResult CUnitSimProcess::Run(const std::vector<std::string>& astrArgs)
{
    CUnitSimProcess process;
    if (!process.Spawn(astrArgs, true))
        return CResult{-1, "", "cannot start " + kProgramPath};
    process.ReadOutput(false);
    if (process.m_nOut >= 0)
        ::kill(process.m_pid, SIGKILL);
    return CResult{process.Wait(), process.m_strOut, process.m_strErr};
}

CScratchDir::CScratchDir()
{
    // mkdtemp replaces the XXXXXX in place, writing through the string's own buffer.
    std::string strTemplate = (std::filesystem::temp_directory_path() / "vivora-unit-sim-XXXXXX").string();
    // On failure m_strDir stays empty, and the destructor then removes nothing.
    if (::mkdtemp(strTemplate.data()) != nullptr)
        m_strDir = strTemplate;
}

CScratchDir::~CScratchDir()
{
    // The error_code overload keeps remove_all from throwing inside a destructor.
    std::error_code error;
    if (!m_strDir.empty())
        std::filesystem::remove_all(m_strDir, error);
}
