/*
 * Runs a table of command lines through ParseOptions and compares either a one-line description of
 * the parsed options or the error text, then checks that the help text names every option and exit
 * code.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/Options.h"

namespace {
// The options as one line, so that a table can say what each command line gives.
std::string Describe(const COptions& options)
{
    std::ostringstream out;
    out << "licence=" << options.m_bAcceptLicence << " serial=";
    // A missing serial number prints nothing after "serial=", so an empty command line gives
    // "serial= ports=".
    if (options.m_bSerialNumber)
        out << options.m_nSerialNumber;
    out << " ports=";
    for (const std::string& strPort : options.m_astrPorts)
        out << '[' << strPort << ']';
    out << " help=" << options.m_bHelp << " version=" << options.m_bVersion;
    // The simulation fields are printed only with --simulate, so lines without it end at
    // "version=".
    if (options.m_bSimulate)
        out << " simulate=" << options.m_strScenario << " state=" << options.m_strStateFile << " drop="
            << options.m_faults.m_fDrop << " seed=" << options.m_faults.m_dwSeed
            << " transcript=" << options.m_strTranscriptFile;
    return out.str();
}

struct COptionsCase {
    std::vector<std::string> m_astrArgs;
    const char* m_pszExpected;  // Describe() of the result, or the error
};

// Each case is printed as its quoted arguments, so a failing case can be found by its command
// line.
void PrintTo(const COptionsCase& test, std::ostream* pStream)
{
    for (const std::string& strArg : test.m_astrArgs)
        *pStream << '\'' << strArg << "' ";
}

class Options : public ::testing::TestWithParam<COptionsCase> {};

// The valid lines come first: --simulate alone defaults the scenario to current, drop to 0 and
// seed to 1, and an empty --port value still counts as a port. The refusals follow: a serial
// number must be 1 to 99999999, a single option may appear only once, at most 8 ports are allowed,
// --state, --faults and --transcript need --simulate, --port cannot go with --simulate, and
// neither short options nor misspelled long ones are known.
const COptionsCase g_aCases[] = {
    {{}, "licence=0 serial= ports= help=0 version=0"},
    {{"--accept-licence"}, "licence=1 serial= ports= help=0 version=0"},
    {{"--serial-number", "12345"}, "licence=0 serial=12345 ports= help=0 version=0"},
    {{"--serial-number=99999999", "--accept-licence"}, "licence=1 serial=99999999 ports= help=0 version=0"},
    {{"--serial-number=1"}, "licence=0 serial=1 ports= help=0 version=0"},
    {{"--port", "/dev/ttyUSB1", "--port=/dev/ttyS0", "--port", ""},
     "licence=0 serial= ports=[/dev/ttyUSB1][/dev/ttyS0][] help=0 version=0"},
    {{"--help"}, "licence=0 serial= ports= help=1 version=0"},
    {{"--version", "--accept-licence"}, "licence=1 serial= ports= help=0 version=1"},
    {{"--simulate"}, "licence=0 serial= ports= help=0 version=0 simulate=current state= drop=0 seed=1 transcript="},
    {{"--simulate=no-unit", "--state", "unit.state", "--faults=drop=0.5,seed=7", "--transcript", "line.txt"},
     "licence=0 serial= ports= help=0 version=0 simulate=no-unit state=unit.state drop=0.5 seed=7 "
     "transcript=line.txt"},
    {{"--transcript=t", "--serial-number=9", "--simulate=variant-24"},
     "licence=0 serial=9 ports= help=0 version=0 simulate=variant-24 state= drop=0 seed=1 transcript=t"},

    {{"--serial-number", "0"}, "--serial-number: Please enter an integer between 1 and 99999999."},
    {{"--serial-number=100000000"}, "--serial-number: Please enter an integer between 1 and 99999999."},
    {{"--serial-number", "12ab"}, "--serial-number: Please enter an integer."},
    {{"--serial-number="}, "--serial-number: Please enter an integer."},
    {{"--serial-number"}, "option '--serial-number' needs a value (N)"},
    {{"--serial-number", "5", "--serial-number", "5"}, "option '--serial-number' given more than once"},
    {{"--accept-licence", "--accept-licence"}, "option '--accept-licence' given more than once"},
    {{"--accept-licence=no"}, "option '--accept-licence' takes no value"},
    {{"--port"}, "option '--port' needs a value (DEVICE)"},
    {{"--port=a", "--port=b", "--port=c", "--port=d", "--port=e", "--port=f", "--port=g", "--port=h", "--port=i"},
     "--port: at most 8 ports (COM1 to COM8)"},
    {{"--simulate=bogus"},
     "--simulate: unknown scenario \"bogus\" (one of: current, outdated, blank-motherboard, variant-22, "
     "variant-24, no-serial, dsp56367, other-model, no-unit)"},
    {{"--simulate="}, "option '--simulate=' needs a value after '='"},
    {{"--simulate", "outdated"}, "unexpected argument 'outdated'"},
    {{"--state", "unit.state"}, "option '--state' needs --simulate"},
    {{"--faults=seed=1"}, "option '--faults' needs --simulate"},
    {{"--transcript", "line.txt", "--accept-licence"}, "option '--transcript' needs --simulate"},
    {{"--simulate", "--faults", "noise=1"},
     "--faults: unknown fault \"noise\" (corrupt, drop, silence, powerloss, seed)"},
    {{"--simulate", "--state="}, "--state: needs a file name"},
    {{"--port=/dev/ttyS0", "--simulate"}, "options '--port' and '--simulate' cannot go together"},
    {{"--simulate", "--simulate=current"}, "option '--simulate' given more than once"},
    {{"--accept-license"}, "unknown option '--accept-license'"},
    {{"--colour=red"}, "unknown option '--colour'"},
    {{"-h"}, "unexpected argument '-h'"},
    {{"--accept-licence", "COM1"}, "unexpected argument 'COM1'"},
};
}  // namespace

TEST_P(Options, ParseOrRefuseWithAReason)
{
    COptions options;
    std::string strError;
    const bool bParsed = ParseOptions(GetParam().m_astrArgs, &options, &strError);
    // A parsed result is compared through Describe and a refused one through its error, so one
    // column of the table holds both.
    EXPECT_EQ(GetParam().m_pszExpected, bParsed ? Describe(options) : strError);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, Options, ::testing::ValuesIn(g_aCases));

TEST(OptionsHelp, NamesEveryOptionAndExitCode)
{
    std::ostringstream out;
    WriteHelp(out);
    // The help must contain each option with its placeholder and the lines for exit codes 0, 1, 2
    // and 3; the wording for code 1 is not pinned.
    for (const char* pszText : {"--accept-licence", "--serial-number N", "--port DEVICE", "--simulate[=SCENARIO]",
                                "--state FILE", "--faults SPEC", "--transcript FILE", "--help", "--version",
                                "\n  0   the installation completed", "\n  1   ", "\n  2   usage error", "\n  3   aborted"})
        EXPECT_NE(std::string::npos, out.str().find(pszText)) << pszText;
}
