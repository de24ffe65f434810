// The command line of vivora-unit-sim: both forms of a value, the defaults, and each usage
// error with a message that names it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/UnitSimOptions.h"

namespace {
// One table row: the arguments after the program name, then either a fragment of the expected
// error or what a good line must yield.
struct COptionsCase {
    const char* m_pszName;
    // The test puts the program name in front of these, as argv[0], so an empty list parses a bare
    // invocation.
    std::vector<const char*> m_apszArgs;
    const char* m_pszError;  // a part of the message; null when the line is good
    // What a good line gives: scenario, state, link, transcript, faults; check, help.
    std::vector<std::string> m_astrValues;
    // For an error row both flags and m_astrValues are left false and empty, because only good
    // lines compare them.
    bool m_bCheck;
    bool m_bHelp;
};

class CUnitSimOptionsTest : public ::testing::TestWithParam<COptionsCase> {};
}  // namespace

// Builds a full argv, parses it, and then either checks the refusal or compares every parsed field
// against the row.
TEST_P(CUnitSimOptionsTest, ParsesOrSaysWhatIsWrong)
{
    const COptionsCase& line = GetParam();
    std::vector<const char*> apszArgv{"vivora-unit-sim"};
    apszArgv.insert(apszArgv.end(), line.m_apszArgs.begin(), line.m_apszArgs.end());
    CUnitSimOptions options;
    std::string strError;
    // The count is the vector size, so the Defaults row passes argc 1.
    const bool bParsed = ParseUnitSimOptions(int(apszArgv.size()), apszArgv.data(), &options, &strError);
    // An error row checks only that parsing failed and what the message says; the options object
    // is not inspected for these rows.
    if (line.m_pszError != nullptr) {
        EXPECT_FALSE(bParsed);
        // A substring match lets a row pin just the words that name the problem, for example "not
        // --scenario" in CheckWithScenario.
        EXPECT_NE(strError.find(line.m_pszError), std::string::npos) << strError;
        return;
    }
    ASSERT_TRUE(bParsed) << strError;
    // This order must match m_astrValues in every row: scenario, state, link, transcript, faults.
    const std::vector<std::string> astrGot{options.m_strScenario, options.m_strStatePath, options.m_strLinkPath,
                                           options.m_strTranscriptPath, options.m_strFaults};
    EXPECT_EQ(astrGot, line.m_astrValues);
    EXPECT_EQ(options.m_bCheck, line.m_bCheck);
    EXPECT_EQ(options.m_bHelp, line.m_bHelp);
}

// SeparateValues shows that the fault text is also kept verbatim in m_strFaults; this test checks
// the parsed form of it.
TEST(UnitSimOptions, TheFaultTextIsParsedForTheUnit)
{
    const char* apszArgv[] = {"vivora-unit-sim", "--faults", "drop=0.25,powerloss=1500,seed=9"};
    CUnitSimOptions options;
    std::string strError;
    ASSERT_TRUE(ParseUnitSimOptions(3, apszArgv, &options, &strError)) << strError;
    // 0.25 is exact in binary, so exact equality holds on the parsed value.
    EXPECT_EQ(options.m_faults.m_fDrop, 0.25);
    EXPECT_TRUE(options.m_faults.m_bPowerLoss);
    // One powerloss=1500 entry both sets the flag and keeps the milliseconds.
    EXPECT_EQ(options.m_faults.m_nPowerLossMs, 1500u);
    EXPECT_EQ(options.m_faults.m_dwSeed, 9u);
}

// Each row is named by its m_pszName, so names must be unique and valid test names. InlineValues
// shows a value is split from its option at the first '=' only, since /tmp/a=b survives whole.
// HelpWhateverElse shows --help still parses with an unknown scenario. CheckWithScenario is
// refused even when the value is "current", the default.
INSTANTIATE_TEST_SUITE_P(
    Lines, CUnitSimOptionsTest,
    ::testing::Values(
        COptionsCase{"Defaults", {}, nullptr, {"current", "", "", "", ""}, false, false},
        COptionsCase{"SeparateValues",
                     {"--scenario", "outdated", "--state", "s", "--link", "l", "--transcript", "t", "--faults", "seed=3"},
                     nullptr, {"outdated", "s", "l", "t", "seed=3"}, false, false},
        COptionsCase{"InlineValues", {"--link=/tmp/a=b", "--scenario=no-unit"}, nullptr,
                     {"no-unit", "", "/tmp/a=b", "", ""}, false, false},
        COptionsCase{"Check", {"--check", "--state", "s"}, nullptr, {"current", "s", "", "", ""}, true, false},
        COptionsCase{"HelpWhateverElse", {"--scenario", "nosuch", "--help"}, nullptr, {"nosuch", "", "", "", ""},
                     false, true},
        COptionsCase{"MissingValue", {"--state"}, "--state needs a FILE", {}, false, false},
        COptionsCase{"EmptyValue", {"--scenario="}, "--scenario needs a NAME", {}, false, false},
        COptionsCase{"GivenTwice", {"--state", "a", "--state=b"}, "--state is given twice", {}, false, false},
        COptionsCase{"ValueOnASwitch", {"--check=yes", "--state", "s"}, "--check takes no value", {}, false, false},
        COptionsCase{"CheckWithoutState", {"--check"}, "--check needs --state FILE", {}, false, false},
        COptionsCase{"CheckWithLink", {"--check", "--state", "s", "--link", "l"}, "--check takes only --state, not --link",
                     {}, false, false},
        COptionsCase{"CheckWithScenario", {"--scenario", "current", "--check", "--state", "s"}, "not --scenario", {},
                     false, false},
        COptionsCase{"Positional", {"state"}, "unknown argument \"state\"", {}, false, false},
        COptionsCase{"ShortForm", {"-h"}, "unknown argument \"-h\"", {}, false, false},
        COptionsCase{"UnknownScenario", {"--scenario", "nosuch"}, "unknown scenario \"nosuch\" (one of: current, outdated",
                     {}, false, false},
        COptionsCase{"BadFaults", {"--faults", "drop=2"}, "--faults", {}, false, false}),
    [](const ::testing::TestParamInfo<COptionsCase>& param) { return std::string(param.param.m_pszName); });
