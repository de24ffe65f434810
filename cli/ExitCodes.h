#pragma once
// What ziduruzer-install's exit code says.

enum EExitCode {
    EXIT_COMPLETED = 0,
    EXIT_FAILED = 1,
    EXIT_USAGE = 2,
    EXIT_ABORTED = 3,
};

struct CExitCodeEntry {
    EExitCode m_nCode;
    const char* m_pszMeaning;  // for --help
};

extern const CExitCodeEntry g_aExitCodes[];
extern const int g_nExitCodeCount;

// A run that completed counts as completed even when Abort came too late to stop it.
EExitCode ExitCodeOfRun(int bAborted, int nResult);
