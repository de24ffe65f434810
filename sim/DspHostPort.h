#pragma once
// The controller's end of the DSP module's host port. The application passes a line that
// starts with a core letter ("s", "q", "n", "m": cores 0..3) to that core, the debug
// interpreter the same line after its "d"; the core's one-number reply comes back as a line.
// Both programs also take the host-port set-up lines "dla..." and "dlo...".
//
// After the core letter: a host command (a count digit, then that many 6-digit words),
// "t" (reset both cores), "u" and a digit (the module's mode lines) or "z" with address,
// count and space (a checksum the core computes). A core that does not answer (no module,
// no such core, zone 1 off or still starting) leaves the controller to time out on it, and
// it reports 0.
#include <cstdint>
#include <string>

class CUnit;

class CDspHostPort {
public:
    CDspHostPort(CUnit& unit, const char* pszPrefix) : m_unit(unit), m_strPrefix(pszPrefix) {}
    // False when the line is none of these or is malformed: the program refuses it as it
    // refuses any line it does not take.
    bool OnLine(const std::string& strLine);

private:
    struct CCoreCommand {
        char m_cLetter;
        bool (CDspHostPort::*m_pfnRun)(int nCore, const std::string& strArgument);
    };
    bool ResetCores(int nCore, const std::string& strArgument);
    bool SetModeLines(int nCore, const std::string& strArgument);
    bool Checksum(int nCore, const std::string& strArgument);
    bool HostCommand(int nCore, const std::string& strCommand);
    bool SetUpLink(const std::string& strArgument);
    bool CoreAnswers(int nCore);
    void Reply(uint64_t nWorkNs, const std::string& strReply);

    static const CCoreCommand s_aCoreCommands[];
    CUnit& m_unit;
    std::string m_strPrefix;
};
