/*
 * Parses the simulator's command line against one option table, which also produces the --help
 * text. ParseUnitSimOptions first takes each argument alone: it records which rows were given and
 * stores values through member pointers into CUnitSimOptions. Only after every argument is in does
 * CheckTogether judge the combinations, the scenario name and the fault text. A --help request
 * skips that second stage, so other options given with it are never refused. UnitSimUsage walks
 * the same rows, so adding a row adds both its parsing and its help line.
 */
#include "sim/UnitSimOptions.h"

#include <algorithm>
#include <iterator>

#include "sim/UnitScenarios.h"

namespace {
// For every row exactly one of m_pstrValue and m_pbSwitch is set, matching whether m_pszValue is
// null; the parser chooses the member by that null test.
struct COptionRow {
    const char* m_pszName;
    const char* m_pszValue;  // the value's name in the help; null for a switch
    std::string CUnitSimOptions::*m_pstrValue;
    bool CUnitSimOptions::*m_pbSwitch;
    bool m_bWithCheck;  // may go with --check
    const char* m_pszHelp;
};

// Row order is also the order of the lines in the --help text.
const COptionRow g_aOptions[] = {
    {"--scenario", "NAME", &CUnitSimOptions::m_strScenario, nullptr, false,
     "the unit's starting state when there is no state file (default: current)"},
    {"--state", "FILE", &CUnitSimOptions::m_strStatePath, nullptr, true,
     "the unit's memories: read from FILE (made from the scenario if missing), saved as they change"},
    {"--link", "PATH", &CUnitSimOptions::m_strLinkPath, nullptr, false,
     "a symbolic link to the pseudo-terminal, replacing PATH; removed at exit"},
    {"--transcript", "FILE", &CUnitSimOptions::m_strTranscriptPath, nullptr, false,
     "every write and reply on the line, written at exit"},
    {"--faults", "SPEC", &CUnitSimOptions::m_strFaults, nullptr, false,
     "faults: corrupt=P,drop=P,silence=START+LENGTH,powerloss=T,seed=N (times in ms)"},
    {"--check", nullptr, nullptr, &CUnitSimOptions::m_bCheck, true,
     "report, memory by memory, whether the --state file holds release 3.09, and exit"},
    {"--help", nullptr, nullptr, &CUnitSimOptions::m_bHelp, true, "show this text and exit"},
};
constexpr size_t kOptionCount = std::size(g_aOptions);

// Stores the message and returns false, so a caller can refuse in a single return statement.
bool Refuse(std::string* pstrError, const std::string& strWhy)
{
    *pstrError = strWhy;
    return false;
}

// The whole name must match, so "--stat" or "--states" finds no row rather than matching a prefix.
const COptionRow* FindOption(const std::string& strName)
{
    auto it = std::find_if(std::begin(g_aOptions), std::end(g_aOptions),
                           [&](const COptionRow& row) { return strName == row.m_pszName; });
    return it == std::end(g_aOptions) ? nullptr : it;
}

// What the options say together; only read once each was taken alone.
bool CheckTogether(const bool abGiven[], CUnitSimOptions* pOptions, std::string* pstrError)
{
    // Only rows flagged m_bWithCheck may go with --check: --state, --check and --help. For
    // example, "--check --scenario outdated" is refused naming --scenario.
    if (pOptions->m_bCheck) {
        for (size_t i = 0; i < kOptionCount; ++i)
            if (abGiven[i] && !g_aOptions[i].m_bWithCheck)
                return Refuse(pstrError, std::string("--check takes only --state, not ") + g_aOptions[i].m_pszName);
        if (pOptions->m_strStatePath.empty())
            return Refuse(pstrError, "--check needs --state FILE");
    }
    // The scenario is checked even when it is the default, and also under --check, which does not
    // use it.
    if (FindUnitScenario(pOptions->m_strScenario) == nullptr)
        return Refuse(pstrError,
                      "unknown scenario \"" + pOptions->m_strScenario + "\" (one of: " + UnitScenarioNames() + ")");
    // The fault text is parsed last, so m_faults is filled only once every other check has passed;
    // an empty text is handed over as well.
    return ParseFaultSpec(pOptions->m_strFaults, &pOptions->m_faults, pstrError);
}
}  // namespace

// "--name VALUE" or "--name=VALUE"; each option at most once.
bool ParseUnitSimOptions(int nArgs, const char* const* apszArgs, CUnitSimOptions* pOptions, std::string* pstrError)
{
    // Indexed like g_aOptions, so pRow - g_aOptions gives a row's slot.
    bool abGiven[kOptionCount] = {};
    for (int i = 1; i < nArgs; ++i) {
        const std::string strArg = apszArgs[i];
        const size_t nEquals = strArg.find('=');
        // Only the text before the first '=' names the option, so "--state=a=b" gives the value
        // "a=b". An argument not starting with "--" is always unknown.
        const COptionRow* pRow = strArg.compare(0, 2, "--") == 0 ? FindOption(strArg.substr(0, nEquals)) : nullptr;
        if (pRow == nullptr)
            return Refuse(pstrError, "unknown argument \"" + strArg + "\"");
        const std::string strName = pRow->m_pszName;
        bool& bGiven = abGiven[size_t(pRow - g_aOptions)];
        // This catches a repeat in either spelling, for example "--state a --state=b".
        if (bGiven)
            return Refuse(pstrError, strName + " is given twice");
        bGiven = true;
        if (pRow->m_pszValue == nullptr) {
            if (nEquals != std::string::npos)
                return Refuse(pstrError, strName + " takes no value");
            pOptions->*pRow->m_pbSwitch = true;
            continue;
        }
        const bool bInline = nEquals != std::string::npos;
        // A separate value is the next argument, whatever it looks like, so "--state --check"
        // takes "--check" as the file. A value missing at the end becomes empty and is refused
        // below.
        const std::string strValue = bInline ? strArg.substr(nEquals + 1) : (i + 1 < nArgs ? apszArgs[++i] : "");
        // An explicit empty value such as "--state=" is refused the same way.
        if (strValue.empty())
            return Refuse(pstrError, strName + " needs a " + pRow->m_pszValue);
        pOptions->*pRow->m_pstrValue = strValue;
    }
    // With --help the combined checks are skipped; otherwise their verdict is the result.
    return pOptions->m_bHelp || CheckTogether(abGiven, pOptions, pstrError);
}

std::string UnitSimUsage()
{
    std::string strUsage =
        "usage: vivora-unit-sim [options]\n"
        "Serves a simulated Vivora Ziduruzer T2v on a pseudo-terminal in real time; the first line\n"
        "printed is the terminal's path. Ends on SIGINT or SIGTERM, saving the state.\n\n";
    for (const COptionRow& row : g_aOptions) {
        std::string strName = std::string(row.m_pszName) + (row.m_pszValue ? std::string(" ") + row.m_pszValue : "");
        // Pads the name column to 18 characters. "--scenario NAME" is 15 long and gets three
        // spaces; a longer name is left whole and pushes its help to the right.
        strName.resize(std::max<size_t>(strName.size(), 18), ' ');
        strUsage += "  " + strName + " " + row.m_pszHelp + "\n";
    }
    return strUsage + "\nScenarios: " + UnitScenarioNames() +
           "\nExit codes: 0 stopped, or --check found release 3.09 everywhere; 1 --check found a difference,\n"
           "or serving failed; 2 a usage error, or a state file or link path that cannot be used.\n";
}
