/*
 * Runs the installer program end to end through RunInstallerProgram, which returns its exit code
 * and what it wrote to standard output and standard error. Version and help exit with 0. Each bad
 * set of arguments is refused with exit code 2 before anything reaches standard output. A licence
 * that is not accepted ends with exit code 3 after the licence text, before any search for the
 * unit starts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "installation/LicenceText.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(Program, VersionAndHelp)
{
    const CProgramRun version = RunInstallerProgram({"--version"});
    EXPECT_EQ(0, version.m_nExitCode);
    EXPECT_EQ("Ziduruzer T2v Installer Version 3.09\n", version.m_strOut);
    const CProgramRun help = RunInstallerProgram({"--help"});
    EXPECT_EQ(0, help.m_nExitCode);
    EXPECT_THAT(help.m_strOut, StartsWith("Usage: ziduruzer-install [OPTION]..."));
    EXPECT_THAT(help.m_strOut, HasSubstr("Exit codes:"));
}

namespace {
struct CUsageCase {
    std::vector<std::string> m_astrArgs;
    const char* m_pszMessage;
};

class ProgramUsage : public ::testing::TestWithParam<CUsageCase> {};

// Each case pairs arguments with the one message expected after the program name. The state-file
// case points into a directory that does not exist, so the check fails before anything runs.
const CUsageCase g_aUsageCases[] = {
    {{"--serial-number", "0", "--accept-licence"}, "--serial-number: Please enter an integer between 1 and 99999999."},
    {{"--serial-number=abc"}, "--serial-number: Please enter an integer."},
    {{"--bogus"}, "unknown option '--bogus'"},
    {{"--port"}, "option '--port' needs a value (DEVICE)"},
    {{"--state=unit.state", "--accept-licence"}, "option '--state' needs --simulate"},
    {{"--simulate=current", "--state", "/nonexistent/unit.state"},
     "state file /nonexistent/unit.state: no temporary file can be made beside it"},
};
}  // namespace

TEST_P(ProgramUsage, RefusedAtStartWithExitCode2)
{
    // "yes" is typed on standard input, so a refusal here cannot come from the licence being
    // declined.
    const CProgramRun run = RunInstallerProgram(GetParam().m_astrArgs, "yes\n");
    EXPECT_EQ(2, run.m_nExitCode);
    EXPECT_EQ("", run.m_strOut) << "nothing is asked or run";
    EXPECT_EQ(std::string("ziduruzer-install: ") + GetParam().m_pszMessage +
                  "\nTry 'ziduruzer-install --help'.\n",
              run.m_strErr);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ProgramUsage, ::testing::ValuesIn(g_aUsageCases));

TEST(Program, LicenceNotAcceptedRunsNothing)
{
    // End of input at once, a typed "no" and an empty line must all count as declining. The absent
    // "Searching for" text shows that no port was looked for.
    for (const char* pszTyped : {"", "no\n", "\n"}) {
        const CProgramRun run = RunInstallerProgram({"--port", "/nonexistent/tty"}, pszTyped);
        EXPECT_EQ(3, run.m_nExitCode) << '"' << pszTyped << '"';
        EXPECT_THAT(run.m_strOut, HasSubstr(g_szLicenceText));
        EXPECT_THAT(run.m_strOut,
                    ::testing::EndsWith("You must agree to the EULA in order to install the firmware upgrade.\n"));
        EXPECT_THAT(run.m_strOut, ::testing::Not(HasSubstr("Searching for")));
    }
}
