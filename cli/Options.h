#pragma once
// The command line of ziduruzer-install.
#include <ostream>
#include <string>
#include <vector>

#include "sim/UnitFaults.h"

struct COptions {
    bool m_bHelp = false;
    bool m_bVersion = false;
    bool m_bAcceptLicence = false;
    bool m_bSerialNumber = false;  // --serial-number given
    long m_nSerialNumber = 0;
    std::vector<std::string> m_astrPorts;  // COM1, COM2, ... in order; empty: the platform's own
    bool m_bSimulate = false;              // the in-process simulated unit, in virtual time
    std::string m_strScenario = "current";
    std::string m_strStateFile;  // empty: the unit starts from the scenario and is not kept
    CFaultSpec m_faults;
    std::string m_strTranscriptFile;
};

// The arguments after the program name. False on a usage error, with what is wrong in
// *pstrError; nothing is run then.
bool ParseOptions(const std::vector<std::string>& astrArgs, COptions* pOptions, std::string* pstrError);

void WriteHelp(std::ostream& out);
