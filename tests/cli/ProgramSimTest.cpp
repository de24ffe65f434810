// Whole runs of ziduruzer-install against the simulated unit of each scenario.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "ProgramFixture.h"
#include "TextLines.h"

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

namespace {
const char SEARCHING[] = "Searching for Ziduruzer T2v...";
const char FAILED[] = "Firmware install failed! Please try again.";
const char COMPLETED[] = "Firmware install completed successfully!";
const char NO_UNIT[] =
    "Warning : Unable to locate Vivora hardware on any serial port. Check cable connection and try again";
// Matches a line from the oracle naming one memory and whether it holds the release.
const char CHECK_LINE[] = "check [a-z0-9-]+: (ok|differs)";

// A run's output: what the run posted and its result, then the oracle's lines, then the time.
struct CSimulatedOutput {
    std::vector<std::string> m_astrRun;
    std::vector<std::string> m_astrChecks;
    std::string m_strTime;
};

// Each line goes to one place: oracle check lines, the simulated-time line, or, unless it is a
// progress line, the run's lines. A later time line replaces an earlier one.
CSimulatedOutput Split(const std::string& strOut)
{
    CSimulatedOutput output;
    for (const std::string& strLine : TextLines(strOut)) {
        if (std::regex_match(strLine, std::regex(CHECK_LINE)))
            output.m_astrChecks.push_back(strLine);
        else if (strLine.rfind("simulated time: ", 0) == 0)
            output.m_strTime = strLine;
        else if (strLine.rfind("Progress: ", 0) != 0)
            output.m_astrRun.push_back(strLine);
    }
    return output;
}

struct CScenarioCase {
    const char* m_pszScenario;
    int m_nExitCode;
    const char* m_pszLastStatus;
};

void PrintTo(const CScenarioCase& test, std::ostream* pStream)
{
    *pStream << test.m_pszScenario;
}

class ProgramScenario : public ::testing::TestWithParam<CScenarioCase> {};

// The in-process run tests cover every scenario; these check what the program makes of them.
const CScenarioCase g_aScenarios[] = {
    {"current", 0, "Ziduruzer T2v code update complete."},
    {"outdated", 0, "Ziduruzer T2v code update complete."},
    {"dsp56367", 1, "DSP56367 module found."},
    {"other-model", 1, "***Warning No Ziduruzer T2v found"},
    {"no-unit", 1, NO_UNIT},
};

// A directory of its own for each test's files, removed afterwards.
class ProgramFiles : public ::testing::Test {
protected:
    ProgramFiles()
    {
        char szTemplate[] = "/tmp/ziduruzer-install-test-XXXXXX";
        // mkdtemp replaces the XXXXXX in the buffer, so szTemplate holds the created path; when it
        // fails, m_strDir stays empty.
        m_strDir = mkdtemp(szTemplate) ? szTemplate : "";
    }
    ~ProgramFiles() override { std::system(("rm -rf '" + m_strDir + "'").c_str()); }

    std::string Path(const char* pszName) const { return m_strDir + "/" + pszName; }

    std::string m_strDir;
};
}  // namespace

TEST_P(ProgramScenario, RunsToTheEndTheUnitCallsFor)
{
    const CScenarioCase& test = GetParam();
    const CProgramRun run = RunInstallerProgram({"--simulate=" + std::string(test.m_pszScenario), "--accept-licence"});
    EXPECT_EQ(test.m_nExitCode, run.m_nExitCode);
    EXPECT_EQ("", run.m_strErr);
    const CSimulatedOutput output = Split(run.m_strOut);
    // The run needs at least three lines: the search line, the last status and the result line.
    ASSERT_GE(output.m_astrRun.size(), 3u) << run.m_strOut;
    EXPECT_EQ(SEARCHING, output.m_astrRun.front());
    // The last status is the line just before the result line.
    EXPECT_EQ(test.m_pszLastStatus, output.m_astrRun[output.m_astrRun.size() - 2]);
    EXPECT_EQ(test.m_nExitCode == 0 ? COMPLETED : FAILED, output.m_astrRun.back());
    // Only a successful run must leave every memory ok; a failed one may leave some that differ,
    // yet every run prints at least one check.
    if (test.m_nExitCode == 0) {
        EXPECT_THAT(output.m_astrChecks, Each(MatchesRegex(".*: ok")));
    }
    EXPECT_FALSE(output.m_astrChecks.empty());
    EXPECT_THAT(output.m_strTime, MatchesRegex("simulated time: [0-9]+:[0-5][0-9]:[0-5][0-9]"));
    EXPECT_EQ(output.m_strTime, TextLines(run.m_strOut).back()) << "the time comes last";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ProgramScenario, ::testing::ValuesIn(g_aScenarios), [](const auto& param) {
    std::string strName = param.param.m_pszScenario;
    // Dashes become underscores because test names may hold only letters, digits and underscores.
    std::replace(strName.begin(), strName.end(), '-', '_');
    return strName;
});

TEST(ProgramOracle, TellsWhichMemoriesHoldTheRelease)
{
    // With no value, --simulate means the current scenario, so the unit already holds the release.
    const CSimulatedOutput current = Split(RunInstallerProgram({"--simulate", "--accept-licence"}).m_strOut);
    ASSERT_FALSE(current.m_astrChecks.empty());
    EXPECT_THAT(current.m_astrChecks, Each(MatchesRegex(".*: ok")));
    const CSimulatedOutput outdated =
        Split(RunInstallerProgram({"--simulate=outdated", "--faults=drop=1,seed=5", "--accept-licence"}).m_strOut);
    EXPECT_THAT(outdated.m_astrChecks, ::testing::Contains(MatchesRegex(".*: differs")));
}

TEST_F(ProgramFiles, StateFileOutlivesTheRunAndWinsOverTheScenario)
{
    const std::string strState = Path("unit.state");
    // The first run writes the current unit's memories to the state file; the second names another
    // scenario but loads that file, so every check is ok.
    RunInstallerProgram({"--simulate=current", "--state", strState, "--accept-licence"});
    ASSERT_TRUE(std::ifstream(strState).good()) << "the state is written";
    const CProgramRun run = RunInstallerProgram({"--simulate=outdated", "--state=" + strState, "--accept-licence"});
    const CSimulatedOutput output = Split(run.m_strOut);
    ASSERT_FALSE(output.m_astrChecks.empty());
    EXPECT_THAT(output.m_astrChecks, Each(MatchesRegex(".*: ok"))) << "the memories come from the file";
}

TEST_F(ProgramFiles, TranscriptHasALinePerWriteAndReply)
{
    const std::string strTranscript = Path("line.txt");
    RunInstallerProgram({"--simulate", "--transcript", strTranscript, "--accept-licence"});
    std::ifstream in(strTranscript);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> astrLines = TextLines(text.str());
    ASSERT_FALSE(astrLines.empty());
    // Each transcript line has a time with three decimals, a direction sign, a number and
    // lowercase hex.
    EXPECT_THAT(astrLines, Each(MatchesRegex("[0-9]+\\.[0-9][0-9][0-9] [<>] [0-9]+ [0-9a-f]+")));
    EXPECT_THAT(astrLines, ::testing::Contains(MatchesRegex(".* < .*"))) << "the unit answered";
}

TEST(ProgramFaults, ALineThatLosesEveryByteFindsNoUnit)
{
    // With drop=1 the search gets no answer, so the output holds only the search line, the no-unit
    // warning and the failure line, with exit code 1.
    const CProgramRun run = RunInstallerProgram({"--simulate", "--faults=drop=1,seed=5", "--accept-licence"});
    EXPECT_EQ(1, run.m_nExitCode);
    EXPECT_THAT(Split(run.m_strOut).m_astrRun, ElementsAre(SEARCHING, NO_UNIT, FAILED));
}
