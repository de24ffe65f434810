#pragma once
// The command line of vivora-unit-sim.
#include <string>

#include "sim/UnitFaults.h"

struct CUnitSimOptions {
    std::string m_strScenario = "current";
    std::string m_strStatePath;
    std::string m_strLinkPath;
    std::string m_strTranscriptPath;
    std::string m_strFaults;
    CFaultSpec m_faults;  // m_strFaults, parsed
    bool m_bCheck = false;
    bool m_bHelp = false;
};

// False with a message naming the bad argument. The scenario and the fault text are checked
// here too, so that every usage error is found before anything starts.
bool ParseUnitSimOptions(int nArgs, const char* const* apszArgs, CUnitSimOptions* pOptions, std::string* pstrError);
// The --help text.
std::string UnitSimUsage();
