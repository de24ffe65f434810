#pragma once
// vivora-unit-sim run as its own process, as a user or a CI script runs it.
#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

class CUnitSimProcess {
public:
    CUnitSimProcess() = default;
    CUnitSimProcess(const CUnitSimProcess&) = delete;
    CUnitSimProcess& operator=(const CUnitSimProcess&) = delete;
    ~CUnitSimProcess();  // kills a program still running

    // Starts the program and waits for the pty path on the first line of its output.
    bool Start(const std::vector<std::string>& astrArgs);
    const std::string& PtyPath() const { return m_strPtyPath; }
    // Sends the signal and waits for the end: the exit code, -1 when it did not exit.
    int Stop(int nSignal = SIGTERM);

    struct CResult {
        int m_nExit;
        std::string m_strOut;
        std::string m_strErr;
    };
    // Runs the program to its end.
    static CResult Run(const std::vector<std::string>& astrArgs);

private:
    bool Spawn(const std::vector<std::string>& astrArgs, bool bCaptureErr);
    // Reads the output pipes until they close or bLine and a whole line has come.
    void ReadOutput(bool bLine);
    int Wait();

    pid_t m_pid = -1;
    int m_nOut = -1;
    int m_nErr = -1;
    std::string m_strOut;
    std::string m_strErr;
    std::string m_strPtyPath;
};

// A fresh directory for a test's files, removed with everything in it.
class CScratchDir {
public:
    CScratchDir();
    ~CScratchDir();
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;
    std::string Path(const std::string& strName) const { return m_strDir + "/" + strName; }

private:
    std::string m_strDir;
};
