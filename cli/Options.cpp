/*
 * Parses the command line against one table of option specs and writes the help from the same
 * table. ParseOptions walks the arguments with ParseOne. ParseOne finds the spec by the part
 * before '=', refuses repeats of options that may not repeat, gets the value through TakeValue and
 * stores it through the spec's setter. Only after all arguments are read does CheckTogether apply
 * each spec's needs and conflicts rules, so their order on the line does not matter. WriteHelp
 * prints each option's form, wraps its text with WriteWrapped, then lists the scenarios and the
 * exit codes.
 */
#include "cli/Options.h"

#include <algorithm>
#include <iomanip>
#include <iterator>

#include "cli/ExitCodes.h"
#include "installation/SerialNumberInput.h"
#include "installation/TargetProduct.h"
#include "platform/PortMap.h"
#include "sim/UnitScenarios.h"

namespace {
// Read by TakeValue to decide where the value comes from, and by WriteHelp to print the option's
// form.
enum EArgument {
    ARG_NONE,
    ARG_REQUIRED,  // "--name VALUE" or "--name=VALUE"
    ARG_OPTIONAL,  // "--name" (an empty value: the setter's default) or "--name=VALUE"
};

// Stores the option's value; false with the reason when the value is refused.
typedef bool (*OptionSetter)(COptions& options, const std::string& strValue, std::string* pstrError);

// One row of the option table; the rows print in this order in --help.
struct COptionSpec {
    const char* m_pszName;
    EArgument m_eArgument;
    const char* m_pszValueName;
    // Whether ParseOne accepts the option more than once; only --port sets it.
    bool m_bRepeatable;
    const char* m_pszNeeds;      // an option that must be given too, or null
    const char* m_pszConflicts;  // an option that must not be given too, or null
    // Called once for each occurrence. For ARG_NONE options, and for a bare --simulate, the value
    // is empty.
    OptionSetter m_pfnSet;
    const char* m_pszHelp;
};

// A file name for the simulated unit to read or write.
bool SetFileName(std::string* pstrFile, const std::string& strValue, std::string* pstrError)
{
    // An empty value gets here from "--state=" or from an empty next argument, because TakeValue
    // checks neither.
    if (strValue.empty()) {
        *pstrError = "needs a file name";
        return false;
    }
    *pstrFile = strValue;
    return true;
}

// The setters are captureless lambdas that convert to OptionSetter; the flag setters return the
// true they assign.
const COptionSpec g_aOptions[] = {
    {"--accept-licence", ARG_NONE, "", false, nullptr, nullptr,
     [](COptions& options, const std::string&, std::string*) { return options.m_bAcceptLicence = true; },
     "accept the licence agreement without being asked"},
    {"--serial-number", ARG_REQUIRED, "N", false, nullptr, nullptr,
     [](COptions& options, const std::string& strValue, std::string* pstrError) {
         // m_bSerialNumber records whether parsing succeeded, and it is also the setter's result.
         return options.m_bSerialNumber = ParseSerialNumber(strValue, &options.m_nSerialNumber, pstrError);
     },
     "the unit's serial number (1 to 99999999), used if the unit holds none; without it you are asked"},
    {"--port", ARG_REQUIRED, "DEVICE", true, nullptr, "--simulate",
     [](COptions& options, const std::string& strValue, std::string* pstrError) {
         // Checked before the push, so the limit counts the ports already stored: with MAX_PORTS
         // of them, the next --port is refused.
         if (int(options.m_astrPorts.size()) == CPortMap::MAX_PORTS) {
             *pstrError = "at most " + std::to_string(CPortMap::MAX_PORTS) + " ports (COM1 to COM" +
                          std::to_string(CPortMap::MAX_PORTS) + ")";
             return false;
         }
         options.m_astrPorts.push_back(strValue);
         return true;
     },
     "serial device to try as COM1, then COM2, ... (repeatable); replaces the scan of the machine's ports "
     "and VIVORA_COM_PORTS"},
    {"--simulate", ARG_OPTIONAL, "SCENARIO", false, nullptr, nullptr,
     [](COptions& options, const std::string& strValue, std::string* pstrError) {
         // A bare --simulate brings an empty value, which keeps the default "current"; the name is
         // checked either way.
         options.m_bSimulate = true;
         if (!strValue.empty())
             options.m_strScenario = strValue;
         if (FindUnitScenario(options.m_strScenario) != nullptr)
             return true;
         *pstrError = "unknown scenario \"" + options.m_strScenario + "\" (one of: " + UnitScenarioNames() + ")";
         return false;
     },
     "run against the simulated unit, in virtual time, starting from SCENARIO (default: current)"},
    {"--state", ARG_REQUIRED, "FILE", false, "--simulate", nullptr,
     [](COptions& options, const std::string& strValue, std::string* pstrError) {
         return SetFileName(&options.m_strStateFile, strValue, pstrError);
     },
     "the simulated unit's memories: read from FILE (made from the scenario when missing) and saved there "
     "after the run"},
    {"--faults", ARG_REQUIRED, "SPEC", false, "--simulate", nullptr,
     [](COptions& options, const std::string& strValue, std::string* pstrError) {
         // Fills m_faults directly. ParseOne passes on a refusal that already starts with
         // "--faults:" as it is.
         return ParseFaultSpec(strValue, &options.m_faults, pstrError);
     },
     "faults on the simulated line: corrupt=P,drop=P,silence=START+LENGTH,powerloss=T,seed=N (times in ms)"},
    {"--transcript", ARG_REQUIRED, "FILE", false, "--simulate", nullptr,
     [](COptions& options, const std::string& strValue, std::string* pstrError) {
         return SetFileName(&options.m_strTranscriptFile, strValue, pstrError);
     },
     "write every write and reply on the simulated line to FILE"},
    {"--help", ARG_NONE, "", false, nullptr, nullptr,
     [](COptions& options, const std::string&, std::string*) { return options.m_bHelp = true; },
     "show this help and exit"},
    {"--version", ARG_NONE, "", false, nullptr, nullptr,
     [](COptions& options, const std::string&, std::string*) { return options.m_bVersion = true; },
     "show the installer's version and exit"},
};

// The column where option help starts; the form is padded to it after two leading spaces.
const size_t OPTION_INDENT = 25;
const size_t EXIT_CODE_INDENT = 6;
// Wrapped lines end at or before this column.
const size_t HELP_WIDTH = 79;

// The rest of a help line from column nIndent, wrapped at word ends.
void WriteWrapped(std::ostream& out, const std::string& strText, size_t nIndent)
{
    // nColumn is the current output column. The first word after the indent is never moved, even
    // when it alone passes the width.
    size_t nColumn = nIndent;
    size_t nWord = 0;
    while (nWord < strText.size()) {
        // A word runs to the next space or to the end of the text. Two spaces in a row make an
        // empty word, which still costs one separating space.
        const size_t nEnd = std::min(strText.find(' ', nWord), strText.size());
        const size_t nLength = nEnd - nWord;
        // Example: at column 70, a 9-letter word needs 70+1+9=80 columns, more than 79, so it
        // starts a new line at nIndent.
        if (nColumn > nIndent && nColumn + 1 + nLength > HELP_WIDTH) {
            out << '\n' << std::string(nIndent, ' ');
            nColumn = nIndent;
        } else if (nColumn > nIndent) {
            out << ' ';
            ++nColumn;
        }
        out << strText.substr(nWord, nLength);
        nColumn += nLength;
        // Steps over the space. At the end nEnd is size(), so nWord goes past size() and the loop
        // stops.
        nWord = nEnd + 1;
    }
    out << '\n';
}

const COptionSpec* FindOption(const std::string& strName)
{
    auto it = std::find_if(std::begin(g_aOptions), std::end(g_aOptions),
                           [&strName](const COptionSpec& spec) { return strName == spec.m_pszName; });
    // Names are compared whole, so a prefix such as "--ser" is an unknown option.
    return it == std::end(g_aOptions) ? nullptr : it;
}

// The value of the option at astrArgs[*pi], from "--name=value" or the next argument.
bool TakeValue(const COptionSpec& spec, const std::vector<std::string>& astrArgs, size_t* pi, bool bInline,
               std::string* pstrValue, std::string* pstrError)
{
    // "--help=x" is refused here. A bare flag falls through to the true return below, with an
    // empty value.
    if (spec.m_eArgument == ARG_NONE && bInline) {
        *pstrError = std::string("option '") + spec.m_pszName + "' takes no value";
        return false;
    }
    // Tells "--simulate=" apart from a bare "--simulate": both have an empty value, but only the
    // inline one is refused.
    if (spec.m_eArgument == ARG_OPTIONAL && bInline && pstrValue->empty()) {
        *pstrError = std::string("option '") + spec.m_pszName + "=' needs a value after '='";
        return false;
    }
    // Inline and optional values never take the next argument, so in "--simulate current" the word
    // "current" becomes an unexpected argument.
    if (bInline || spec.m_eArgument != ARG_REQUIRED)
        return true;
    // *pi is the option's own index, so a required option given last on the line has no value.
    if (*pi + 1 == astrArgs.size()) {
        *pstrError = std::string("option '") + spec.m_pszName + "' needs a value (" + spec.m_pszValueName + ")";
        return false;
    }
    *pstrValue = astrArgs[++*pi];
    return true;
}

// Compares by name, because needs and conflicts are stored as names and not as spec pointers.
bool IsSeen(const std::vector<const COptionSpec*>& seen, const char* pszName)
{
    return std::any_of(seen.begin(), seen.end(),
                       [pszName](const COptionSpec* pSpec) { return std::string(pSpec->m_pszName) == pszName; });
}

// What the options given say together.
bool CheckTogether(const std::vector<const COptionSpec*>& seen, std::string* pstrError)
{
    for (const COptionSpec* pSpec : seen) {
        // --state without --simulate fails here, even when --state came first on the line.
        if (pSpec->m_pszNeeds != nullptr && !IsSeen(seen, pSpec->m_pszNeeds)) {
            *pstrError = std::string("option '") + pSpec->m_pszName + "' needs " + pSpec->m_pszNeeds;
            return false;
        }
        // Only --port has a conflict, so that pair is always reported from the side of --port,
        // whichever of the two came first.
        if (pSpec->m_pszConflicts != nullptr && IsSeen(seen, pSpec->m_pszConflicts)) {
            *pstrError = std::string("options '") + pSpec->m_pszName + "' and '" + pSpec->m_pszConflicts +
                         "' cannot go together";
            return false;
        }
    }
    return true;
}

bool ParseOne(const std::vector<std::string>& astrArgs, size_t* pi, std::vector<const COptionSpec*>* pSeen,
              COptions* pOptions, std::string* pstrError)
{
    const std::string& strArg = astrArgs[*pi];
    // Every argument must be an option; positional arguments are refused.
    if (strArg.compare(0, 2, "--") != 0) {
        *pstrError = "unexpected argument '" + strArg + "'";
        return false;
    }
    // Splitting at the first '=' lets values hold '=' themselves: "--faults=corrupt=0.1" gives
    // name "--faults" and value "corrupt=0.1".
    const size_t nEquals = strArg.find('=');
    const std::string strName = strArg.substr(0, nEquals);
    const COptionSpec* pSpec = FindOption(strName);
    if (pSpec == nullptr) {
        *pstrError = "unknown option '" + strName + "'";
        return false;
    }
    // pSeen gets one entry per occurrence, so repeats are found by counting the same spec pointer.
    if (!pSpec->m_bRepeatable && std::count(pSeen->begin(), pSeen->end(), pSpec) != 0) {
        *pstrError = "option '" + strName + "' given more than once";
        return false;
    }
    // Recorded before the value is checked; if the value fails, the whole parse ends anyway.
    pSeen->push_back(pSpec);
    const bool bInline = nEquals != std::string::npos;
    std::string strValue = bInline ? strArg.substr(nEquals + 1) : std::string();
    // May move *pi onto the value, so that the loop in ParseOptions steps past it.
    if (!TakeValue(*pSpec, astrArgs, pi, bInline, &strValue, pstrError))
        return false;
    std::string strRefusal;
    // If the setter refuses, the option's name is put in front, e.g. "--port: at most ..." for a
    // port past the limit.
    if (pSpec->m_pfnSet(*pOptions, strValue, &strRefusal))
        return true;
    // A refusal that names the option already (the simulator's fault parser) stays as it is.
    const bool bNamed = strRefusal.compare(0, strName.size() + 1, strName + ":") == 0;
    *pstrError = bNamed ? strRefusal : strName + ": " + strRefusal;
    return false;
}
}  // namespace

// Fills *pOptions while it reads, so after a false return the options may hold part of the values.
bool ParseOptions(const std::vector<std::string>& astrArgs, COptions* pOptions, std::string* pstrError)
{
    std::vector<const COptionSpec*> seen;
    for (size_t i = 0; i < astrArgs.size(); ++i) {
        // i is passed by pointer so that ParseOne can take a separate value argument.
        if (!ParseOne(astrArgs, &i, &seen, pOptions, pstrError))
            return false;
    }
    // Runs once, after every argument has been read.
    return CheckTogether(seen, pstrError);
}

void WriteHelp(std::ostream& out)
{
    out << "Usage: ziduruzer-install [OPTION]...\n"
        << "Installs firmware release " << g_szTargetRelease << " on a Vivora " << g_szTargetProductName
        << " connected to a serial port.\n\nOptions:\n";
    for (const COptionSpec& spec : g_aOptions) {
        std::string strForm = spec.m_pszName;
        if (spec.m_eArgument == ARG_REQUIRED)
            strForm += std::string(" ") + spec.m_pszValueName;
        else if (spec.m_eArgument == ARG_OPTIONAL)
            strForm += std::string("[=") + spec.m_pszValueName + "]";
        // std::left stays set on the stream. setw pads the form so that, after the two spaces, the
        // help starts at OPTION_INDENT.
        out << "  " << std::left << std::setw(OPTION_INDENT - 2) << strForm;
        WriteWrapped(out, spec.m_pszHelp, OPTION_INDENT);
    }
    // With an indent of 0, the scenario list wraps back to the left margin.
    WriteWrapped(out << '\n', std::string("Simulated scenarios: ") + UnitScenarioNames() + ".", 0);
    out << "\nCtrl-C asks the run to abort; it stops at the end of the current step. Neither\n"
           "Ctrl-C nor SIGTERM ends the program while it programs the unit.\n\nExit codes:\n";
    for (int i = 0; i < g_nExitCodeCount; ++i) {
        // std::left, set above, still applies, so each code is left-aligned in a field of four
        // columns.
        out << "  " << std::setw(EXIT_CODE_INDENT - 2) << g_aExitCodes[i].m_nCode;
        WriteWrapped(out, g_aExitCodes[i].m_pszMeaning, EXIT_CODE_INDENT);
    }
}
