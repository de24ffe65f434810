/*
 * Spawns the built installer with pipes on its standard input, output and error, writes the given
 * input and closes it, reads both outputs together until both close, then waits for the child and
 * records its exit code when it exited normally.
 */
#include "ProgramFixture.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct CPipe {
    int m_anFd[2] = {-1, -1};
    CPipe() { (void)!pipe2(m_anFd, O_CLOEXEC); }
    ~CPipe()
    {
        CloseEnd(0);
        CloseEnd(1);
    }
    void CloseEnd(int nEnd)
    {
        if (m_anFd[nEnd] >= 0)
            close(m_anFd[nEnd]);
        // Setting the end to -1 keeps the destructor from closing it a second time.
        m_anFd[nEnd] = -1;
    }
};

// Reads both outputs to their end together, so that neither pipe fills and stalls the child.
void Collect(int nOutFd, int nErrFd, CProgramRun* pRun)
{
    pollfd aPoll[2] = {{nOutFd, POLLIN, 0}, {nErrFd, POLLIN, 0}};
    std::string* apstrTo[2] = {&pRun->m_strOut, &pRun->m_strErr};
    int nOpen = 2;
    while (nOpen > 0 && poll(aPoll, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (aPoll[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t nRead = read(aPoll[i].fd, buffer, sizeof buffer);
            if (nRead > 0) {
                apstrTo[i]->append(buffer, size_t(nRead));
                continue;
            }
            // A read that returns 0 or fails drops this descriptor, since poll ignores a negative
            // fd; the loop ends once both are dropped.
            aPoll[i].fd = -1;
            --nOpen;
        }
    }
}
}  // namespace

CProgramRun RunInstallerProgram(const std::vector<std::string>& astrArgs, const std::string& strInput)
{
    const std::string strProgram = std::string(TEST_BINARY_DIR) + "/cli/ziduruzer-install";
    std::vector<char*> apszArgv{const_cast<char*>(strProgram.c_str())};
    for (const std::string& strArg : astrArgs)
        apszArgv.push_back(const_cast<char*>(strArg.c_str()));
    apszArgv.push_back(nullptr);

    CPipe in, out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.m_anFd[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out.m_anFd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.m_anFd[1], 2);
    CProgramRun run;
    pid_t pid = -1;
    const int nSpawned = posix_spawn(&pid, strProgram.c_str(), &actions, nullptr, apszArgv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn returns the run with exit code -1 and empty outputs.
    if (nSpawned != 0)
        return run;
    in.CloseEnd(0);
    out.CloseEnd(1);
    err.CloseEnd(1);
    // A program that refuses its arguments exits without reading: no SIGPIPE for the test.
    signal(SIGPIPE, SIG_IGN);
    (void)!write(in.m_anFd[1], strInput.data(), strInput.size());
    in.CloseEnd(1);
    Collect(out.m_anFd[0], err.m_anFd[0], &run);
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    if (WIFEXITED(nStatus))
        run.m_nExitCode = WEXITSTATUS(nStatus);
    return run;
}
