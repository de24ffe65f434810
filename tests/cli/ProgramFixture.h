#pragma once
// Runs the built ziduruzer-install with arguments and standard input, and collects what it
// writes and how it exits.
#include <string>
#include <vector>

struct CProgramRun {
    int m_nExitCode = -1;  // -1: did not exit normally
    std::string m_strOut;
    std::string m_strErr;
};

CProgramRun RunInstallerProgram(const std::vector<std::string>& astrArgs, const std::string& strInput = "");
