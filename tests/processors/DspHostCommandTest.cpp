/*
 * These tests check how WriteDSPCommand frames a command for the port state and core, and how it
 * turns the reply into a hex value, a no-reply code, a not-hex code or an echo match. They also
 * check how ProbeDSPModule maps the identification replies, and an optional second word, to a
 * module kind and a status text. Each probe round sends the two "dl" lines before the
 * identification. A zero or blank id is asked once more, and the second answer decides. Both
 * suites run on the scripted debug-interpreter fixture.
 */
#include <gtest/gtest.h>

#include "DspScriptedFixture.h"
#include "processors/DspModule.h"

namespace {
const std::string kUnchanged = DSP_STATUS_BEFORE;
// The identification line in its sent form, with the "ds" prefix that core 0 gets in debug mode.
const std::string kIdentify = "ds281fff5000000\n";
const std::string kSecondWord = "ds3840001ff1003000000\n";

// m_pszCommand is passed without a prefix, and m_pszSent is the full line expected on the wire.
// m_bEchoCheck is passed through as WriteDSPCommand's third argument.
struct CCommandCase {
    const char* m_pszName;
    int m_nPortState;
    int m_nCore;
    const char* m_pszCommand;
    int m_bEchoCheck;
    const char* m_pszReply;  // null: no reply
    const char* m_pszSent;
    int m_nResult;
};

// The cases show the prefixes: core 0 in debug mode sends "ds", core 2 sends "dn", core 3 sends
// "dm", a core above three is sent as "ds", and outside debug mode core 1 sends "q". With the echo
// check, a matching reply gives DSP_ECHO_MATCHED, a differing reply gives its own value, and a
// one-word command counts any reply as a match but still reports silence as DSP_NO_REPLY.
const CCommandCase kCommandCases[] = {
    {"ValueInDebugMode", PORT_STATE_DEBUG, 0, "281fff5000000\n", 0, "720\n", "ds281fff5000000\n", 0x720},
    {"PrefixOutsideDebugMode", PORT_STATE_APPLICATION, 1, "281fff5000000\n", 0, "10720\n", "q281fff5000000\n",
     0x10720},
    {"CoreAboveThreeIsCoreZero", PORT_STATE_DEBUG, 7, "281fff5000000\n", 0, "0\n", "ds281fff5000000\n", 0},
    {"LeadingNewlinesSkipped", PORT_STATE_DEBUG, 2, "281fff5000000\n", 0, "\n\n367\n", "dn281fff5000000\n", 0x367},
    {"NoReply", PORT_STATE_DEBUG, 0, "281fff5000000\n", 0, nullptr, "ds281fff5000000\n", DSP_NO_REPLY},
    {"NoHexNumber", PORT_STATE_DEBUG, 0, "281fff5000000\n", 0, "Invalid Command\n", "ds281fff5000000\n",
     DSP_REPLY_NOT_HEX},
    {"SignedReplyIsNoNumber", PORT_STATE_DEBUG, 0, "3c50001000100000000\n", 1, "-1\n", "ds3c50001000100000000\n",
     DSP_REPLY_NOT_HEX},
    {"EchoOfThreeWords", PORT_STATE_DEBUG, 0, "3c50001000100000000\n", 1, "100\n", "ds3c50001000100000000\n",
     DSP_ECHO_MATCHED},
    {"EchoOfFourWords", PORT_STATE_DEBUG, 3, "4c40002000048000500400000\n", 1, "500\n",
     "dm4c40002000048000500400000\n", DSP_ECHO_MATCHED},
    {"WrongEchoGivesTheValue", PORT_STATE_DEBUG, 0, "3c50001000100000000\n", 1, "101\n",
     "ds3c50001000100000000\n", 0x101},
    {"LastWordIsNoEcho", PORT_STATE_DEBUG, 0, "3c50001000100000000\n", 1, "0\n", "ds3c50001000100000000\n", 0},
    {"OneWordEchoesWhateverCame", PORT_STATE_DEBUG, 0, "1abcdef\n", 1, "zz\n", "ds1abcdef\n", DSP_ECHO_MATCHED},
    {"OneWordWithoutReply", PORT_STATE_DEBUG, 0, "1abcdef\n", 1, nullptr, "ds1abcdef\n", DSP_NO_REPLY},
};

class CWriteDspCommandTest : public CDspHostTest, public ::testing::WithParamInterface<CCommandCase> {};

}  // namespace

TEST_P(CWriteDspCommandTest, SendsThePrefixedCommandAndReadsTheReply)
{
    const CCommandCase& c = GetParam();
    m_port.m_nPortState = c.m_nPortState;
    // With no reply scripted, the unit stays silent.
    if (c.m_pszReply != nullptr)
        Rule("", kAnyBaud, c.m_pszSent, c.m_pszReply);
    EXPECT_EQ(m_port.WriteDSPCommand(c.m_nCore, c.m_pszCommand, c.m_bEchoCheck), c.m_nResult);
    // The check uses at least one rather than exactly one, because a silent unit has the command
    // sent again.
    EXPECT_GE(Count(c.m_pszSent), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CWriteDspCommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& testCase) { return std::string(testCase.param.m_pszName); });

namespace {
// m_nIdentifications is the number of probe rounds. Each round sends both "dl" lines and the
// identification once.
struct CProbeCase {
    const char* m_pszName;
    std::vector<std::string> m_astrIds;  // replies to the identification, in turn
    const char* m_pszSecondWord;         // null: not answered
    int m_nKind;
    const char* m_pszStatus;  // null: unchanged
    size_t m_nIdentifications;
};

const char* const kNotApplicable = "Error: This update does not apply to your hardware";

// A 367 id needs the second word 2f0206 to count as DSP56367, and any other second word or none
// gives unknown. A 366 id needs 2e0203 to count as the unsupported 56366, and otherwise it is
// unknown. A zero or ffffff id triggers one more round, so the trailing "720\n" in those lists is
// never read.
const CProbeCase kProbeCases[] = {
    {"Dsp56367", {"367\n"}, "2f0206\n", DSP_KIND_56367, "DSP56367 module found.", 1},
    {"Dsp56367WithOtherSecondWord", {"367\n"}, "2f0207\n", DSP_KIND_UNKNOWN, kNotApplicable, 1},
    {"Dsp56366", {"366\n"}, "2e0203\n", DSP_KIND_UNSUPPORTED_56366, kNotApplicable, 1},
    {"Dsp56366WithOtherSecondWord", {"366\n"}, "2f0206\n", DSP_KIND_UNKNOWN, kNotApplicable, 1},
    {"Dsp56367WithoutSecondWord", {"367\n"}, nullptr, DSP_KIND_UNKNOWN, kNotApplicable, 1},
    {"Dsp56720", {"720\n"}, nullptr, DSP_KIND_56720, nullptr, 1},
    {"Dsp56720SecondRevision", {"10720\n"}, nullptr, DSP_KIND_56720, nullptr, 1},
    {"ZeroTwiceIsNoModule", {"0\n", "0\n", "720\n"}, nullptr, DSP_KIND_NONE, nullptr, 2},
    {"BlankTwiceIsUnknown", {"ffffff\n", "ffffff\n", "720\n"}, nullptr, DSP_KIND_UNKNOWN, kNotApplicable, 2},
    {"ZeroThenModule", {"0\n", "720\n"}, nullptr, DSP_KIND_56720, nullptr, 2},
    {"BlankThenZero", {"ffffff\n", "0\n", "720\n"}, nullptr, DSP_KIND_NONE, nullptr, 2},
    {"OtherId", {"368\n"}, "2f0206\n", DSP_KIND_UNKNOWN, kNotApplicable, 1},
    {"NotHex", {"Invalid Command\n"}, nullptr, DSP_KIND_UNKNOWN, kNotApplicable, 1},
};

class CProbeDspModuleTest : public CDspHostTest, public ::testing::WithParamInterface<CProbeCase> {};
}  // namespace

TEST_P(CProbeDspModuleTest, KindAndStatusFollowTheIdentification)
{
    const CProbeCase& c = GetParam();
    Rule("debug", kAnyBaud, "dla4fe\n", "\n");
    Rule("debug", kAnyBaud, "dlo401\n", "\n");
    // Each identification reply is used once, in turn.
    Replies(kIdentify, c.m_astrIds);
    if (c.m_pszSecondWord != nullptr)
        Replies(kSecondWord, {c.m_pszSecondWord});
    m_port.ProbeDSPModule(&m_strStatus, 0);
    // Only DSP56367 and the unknown and unsupported kinds change the status, while a 56720 or no
    // module leaves it as it was.
    EXPECT_EQ(m_port.m_nDSPModuleKind, c.m_nKind);
    EXPECT_EQ(m_strStatus, c.m_pszStatus != nullptr ? c.m_pszStatus : kUnchanged);
    EXPECT_EQ(Count(kIdentify), c.m_nIdentifications);
    EXPECT_EQ(Count("dla4fe\n"), c.m_nIdentifications);
    EXPECT_EQ(Count("dlo401\n"), c.m_nIdentifications);
}

INSTANTIATE_TEST_SUITE_P(Cases, CProbeDspModuleTest, ::testing::ValuesIn(kProbeCases),
                         [](const auto& testCase) { return std::string(testCase.param.m_pszName); });

TEST_F(CDspHostTest, ProbeWithoutAnyReplyAsksOnceAndFindsNoSupportedModule)
{
    m_port.ProbeDSPModule(&m_strStatus, 0);
    EXPECT_EQ(m_port.m_nDSPModuleKind, DSP_KIND_UNKNOWN);
    EXPECT_EQ(m_strStatus, kNotApplicable);
    EXPECT_EQ(Count(kIdentify), 4u);  // one ask: the first send and three re-sends
}
