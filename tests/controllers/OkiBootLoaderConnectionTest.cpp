/*
 * Drives ConnectOKIBootLoader against a scripted unit whose current program, m_strProgram, picks
 * the rule that answers each written command. Each test chooses a starting program and adds rules,
 * then checks the result, the status text, m_nPortState, the hardware flags taken from the banner
 * and how often commands were written. SetUp gives all of them the same set-up replies and, in
 * "handed", the prompt and the banner. A second parameterised group checks WriteUntilOkiPrompt
 * alone: how often it writes the prompt command and which reply it keeps.
 */
#include <gtest/gtest.h>

#include "controllers/OkiBootLoaderLink.h"
#include "link/HardwareFlags.h"
#include "link/UnitLinkFixture.h"

namespace {
// Its "GF9452v" is what sets HWF_GF9452V when the hand-over succeeds.
const std::string kBanner = "DVB BOOT GF9452v 0.24\r\n";
const std::string kCannotConnect = "Cannot connect to OKI Boot Loader";

// A unit in its debug interpreter whose video board answers the wrapped boot loader
// commands once m_strProgram is "handed".
class COkiConnectionTest : public CUnitLinkTest {
protected:
    void SetUp() override
    {
        CUnitLinkTest::SetUp();
        m_port.m_nModel = 11;
        // "Invalid Command" to the query tells the connection that the debug interpreter, not the
        // boot loader, is running.
        Rule("debug", kAnyBaud, "?\n", "Invalid Command\r\n");
        Rule("handed", kAnyBaud, "?\n", "Invalid Command\r\n");
        for (const char* pszSetUp : {"dwbv1\n", "dwav0\n", "dwdv0\n"})
            Rule("", kAnyBaud, pszSetUp, "\n");
        Rule("handed", kAnyBaud, "dwwvb;\n", "!\n");
        Rule("handed", kAnyBaud, "dwwvV;\n", "\n" + kBanner);
    }
};
}  // namespace

// A "!" answer to the first query leads straight to the version read, with no reset or set-up
// commands.
TEST_F(COkiConnectionTest, BootLoaderAlreadyAnsweringIsAcceptedAtOnce)
{
    m_strProgram = "boot";
    Rule("boot", kAnyBaud, "?\n", "!\n");
    Rule("boot", kAnyBaud, "V\n", kBanner);
    EXPECT_EQ(m_port.ConnectOKIBootLoader(&m_strStatus, 1, 0), 1);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_BOOT_LOADER);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"\n", "?\n", "V\n"}));
}

// A programmer's answer ends the attempt after a single query, with no retry, and leaves the port
// closed.
TEST_F(COkiConnectionTest, ProgrammerFailsAtOnce)
{
    m_strProgram = "programmer";
    Rule("programmer", kAnyBaud, "?\n", "Ziduruzer T2v EEPROM Prog\r\n");
    EXPECT_EQ(m_port.ConnectOKIBootLoader(&m_strStatus, 1, 0), 0);
    EXPECT_EQ(m_strStatus, kCannotConnect);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_UNKNOWN);
    EXPECT_FALSE(m_port.IsPortOpen());
    EXPECT_EQ(Count("?\n"), 1u);
}

TEST_F(COkiConnectionTest, NothingAnsweringFailsAfterThreeAttempts)
{
    m_strProgram = "silent";
    EXPECT_EQ(m_port.ConnectOKIBootLoader(&m_strStatus, 1, 0), 0);
    EXPECT_EQ(m_strStatus, kCannotConnect);
    // 3 × 8 × 3 = 72 queries go unanswered before giving up.
    EXPECT_EQ(Count("?\n"), 3u * 8 * 3);
    EXPECT_FALSE(m_port.IsPortOpen());
}

// The banner answers the first version request, so no "dR3\n" reset is sent.
TEST_F(COkiConnectionTest, HandOverWithoutResetWhenTheBannerComesAtOnce)
{
    m_strProgram = "handed";
    EXPECT_EQ(m_port.ConnectOKIBootLoader(&m_strStatus, 1, 0), 1);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_BOOT_LOADER);
    EXPECT_EQ(Count("dR3\n"), 0u);
    EXPECT_NE(m_port.m_wHardwareFlags & HWF_GF9452V, 0);
}

// The banner arrives on the line after "ok" and is still found; a name without the trailing "v"
// sets HWF_GF9452 instead.
TEST_F(COkiConnectionTest, BannerInTwoLinesIsJoined)
{
    m_strProgram = "split";
    Rule("split", kAnyBaud, "?\n", "Invalid Command\r\n");
    Rule("split", kAnyBaud, "dwwvV;\n", "ok\nDVB BOOT GF9452 0.30\r\n");
    EXPECT_EQ(m_port.ConnectOKIBootLoader(&m_strStatus, 0, 0), 1);
    EXPECT_NE(m_port.m_wHardwareFlags & HWF_GF9452, 0);
}

TEST_F(COkiConnectionTest, ApplicationThatCannotBePoweredUpFails)
{
    m_strProgram = "app";
    Rule("app", kAnyBaud, "?\n", "Ziduruzer T2v v3.09\r\n");
    EXPECT_EQ(m_port.ConnectOKIBootLoader(&m_strStatus, 1, 1), 0);
    EXPECT_EQ(m_strStatus, "Cannot power up unit...");
    // The failure comes before any application version is asked for.
    EXPECT_EQ(Count("dP?\n"), 0u);  // no application version read yet
}

namespace {
struct CResetCase {
    const char* m_pszName;
    const char* m_pszFirstReply;  // to "dR3\n"
    const char* m_pszRelease;     // reply to "dR0\n"
    size_t m_nResets;             // "dR3\n" sent
    size_t m_nReleases;           // "dR0\n"
    size_t m_nRestarts;           // "dR4\n"
};
// Refusing "dR3\n" leads to one release and no restart. An acknowledged reset is sent twice, the
// second answered by the fallback rule, then released once and restarted with "dR4\n".
const CResetCase kResetCases[] = {
    {"InvalidCommandGetsReleaseOnly", "Invalid Command\r\n", "\n", 1, 1, 0},
    {"AcknowledgedResetIsHeldReleasedAndRestarted", "\n", "0\n", 2, 1, 1},
};
class COkiResetTest : public COkiConnectionTest, public ::testing::WithParamInterface<CResetCase> {};
}  // namespace

TEST_P(COkiResetTest, ResetThenBootLoaderAnswers)
{
    const CResetCase& c = GetParam();
    m_strProgram = "debug";
    // Count 1 lets this rule answer only the first "dR3\n"; later ones fall to the rule below.
    Rule("debug", kAnyBaud, "dR3\n", c.m_pszFirstReply, "", 1);
    Rule("debug", kAnyBaud, "dR3\n", "\n");
    // The release moves the unit into "handed", where the banner answers.
    Rule("debug", kAnyBaud, "dR0\n", c.m_pszRelease, "handed");
    Rule("handed", kAnyBaud, "dR4\n", "\n");
    EXPECT_EQ(m_port.ConnectOKIBootLoader(&m_strStatus, 1, 0), 1);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_BOOT_LOADER);
    EXPECT_EQ(Count("dR3\n"), c.m_nResets);
    EXPECT_EQ(Count("dR0\n"), c.m_nReleases);
    EXPECT_EQ(Count("dR4\n"), c.m_nRestarts);
}

INSTANTIATE_TEST_SUITE_P(Cases, COkiResetTest, ::testing::ValuesIn(kResetCases),
                         [](const auto& testCase) { return std::string(testCase.param.m_pszName); });

TEST_F(COkiConnectionTest, HandOverAtLoaderSpeedResynchronisesTheLine)
{
    m_strProgram = "debug";
    Rule("debug", kAnyBaud, "dR3\n", "Invalid Command\r\n");
    Rule("debug", kAnyBaud, "dR0\n", "\n");
    // Opening at speed index 7 and closing again leaves that index set before the connection
    // starts.
    OpenAtSpeed(7);
    m_port.ClosePort();
    EXPECT_EQ(m_port.ConnectOKIBootLoader(&m_strStatus, 1, 0), 0);
    // After each pass the line was dropped (what is written then never arrives) and
    // brought back at 115200 bit/s, with a query whose answer was read away before the
    // set-up commands.
    EXPECT_EQ(Count("?\n"), 3u * (3 + 3));
    EXPECT_EQ(Count("dwbv1\n"), 3u * 3 * 2);
    for (DWORD dwBaud : WriteBauds())
        EXPECT_EQ(dwBaud, 115200u);
}

// From the ISP loader, "X" hands over to the application, and the port must then run at
// m_nAppSpeedIndex: index 6, 57600 bit/s.
TEST_F(COkiConnectionTest, FromTheIspLoaderTheApplicationIsLookedForAtItsSpeed)
{
    m_strProgram = "loader";
    m_port.m_nAppSpeedIndex = 6;
    Rule("loader", kAnyBaud, "?\n", "??");
    Rule("loader", kAnyBaud, "S", "ZIDURUZER T2v2 ISP\r\n");
    Rule("loader", kAnyBaud, "X", "\r", "handed");
    EXPECT_EQ(m_port.ConnectOKIBootLoader(&m_strStatus, 0, 0), 1);
    EXPECT_EQ(Count("X"), 1u);
    EXPECT_EQ(m_port.m_nSpeedIndex, 6);
    EXPECT_EQ(WriteBauds().back(), 57600u);
}

namespace {
struct CPromptCase {
    const char* m_pszName;
    std::vector<std::string> m_astrReplies;  // to each "dwwvb;\n" in turn, then nothing
    int m_nWrites;
    bool m_bAnyReply;
    size_t m_nLastReplyLength;
};
// A "!" on the third write stops the writes, and that reply replaces "ab\n". Silence uses all
// OKI_PROMPT_WRITES writes and keeps the last reply heard. Replies of 300 bytes are cut to
// OKI_LONGEST_COLLECTED.
const CPromptCase kPromptCases[] = {
    {"PromptOnThirdWrite", {"", "ab\n", "!\n"}, 3, true, 2},
    {"NoReplyAtAll", {}, OKI_PROMPT_WRITES, false, 0},
    {"EarlierReplyKeptThroughSilence", {"abc\n"}, OKI_PROMPT_WRITES, true, 4},
    {"LongTalkCutAtForty", std::vector<std::string>(OKI_PROMPT_WRITES, std::string(300, 'x')), OKI_PROMPT_WRITES,
     true, OKI_LONGEST_COLLECTED},
};
class COkiPromptTest : public CUnitLinkTest, public ::testing::WithParamInterface<CPromptCase> {};
}  // namespace

TEST_P(COkiPromptTest, WritesUntilThePromptAndCollectsAtMostFortyBytes)
{
    const CPromptCase& c = GetParam();
    OpenAtSpeed(7);
    // Each reply is used once, in order, after which the command gets no answer.
    for (const std::string& strReply : c.m_astrReplies)
        m_unit.On("dwwvb;\n", strReply, 0, 1);
    CPromptWait wait = WriteUntilOkiPrompt(m_port, 2500);
    EXPECT_EQ(wait.m_nWrites, c.m_nWrites);
    EXPECT_EQ(wait.m_bAnyReply, c.m_bAnyReply);
    EXPECT_EQ(wait.m_strLastReply.size(), c.m_nLastReplyLength);
}

INSTANTIATE_TEST_SUITE_P(Cases, COkiPromptTest, ::testing::ValuesIn(kPromptCases),
                         [](const auto& testCase) { return std::string(testCase.param.m_pszName); });
