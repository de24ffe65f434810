/*
 * Tests CheckConnectTo, which queries the unit over the link and sorts the reply into a port
 * state. Each case scripts the simulated unit's answers with Rule and sets the starting state,
 * model and flags. It then compares the resulting state, model, flags, both speed indexes and the
 * exact bytes written. Separate tests cover a full silent sweep from a mid-table start, a port
 * that cannot open, and a start index past the table.
 */
#include <gtest/gtest.h>

#include "UnitLinkFixture.h"
#include "link/HardwareFlags.h"

namespace {
using Strings = std::vector<std::string>;

// One scripted answer: at m_dwBaud (or any speed), writes ending in m_pszEnd get m_strAnswer.
// m_nTimes caps how often it answers, and the cases use -1 where it answers every time.
struct CUnitRule {
    DWORD m_dwBaud;
    const char* m_pszEnd;
    std::string m_strAnswer;
    int m_nTimes;
};

struct CCheckCase {
    const char* m_pszName;
    std::vector<CUnitRule> m_aRules;
    // before
    int m_nPortState;
    int m_nModel;
    uint16_t m_wFlags;
    // after
    int m_nResult;
    int m_nPortStateAfter;
    int m_nModelAfter;
    uint16_t m_wFlagsAfter;
    int m_nSpeedIndexAfter;
    int m_nAppSpeedIndexAfter;
    Strings m_astrWrites;
};

// A query is a wake newline followed by "?\n"; a speed gets up to three queries when the answers
// do not settle it.
const Strings kOneQuery = {"\n", "?\n"};
const Strings kThreeQueries = {"\n", "?\n", "\n", "?\n", "\n", "?\n"};

const CCheckCase kCheckCases[] = {
    {"IspBannerWith240VTakesItsModelOverAKnownOne",
     {{kAnyBaud, "?\n", "VOV 50v3 ISP 240V\r\n", -1}},
     1, 11, HWF_BASE | HWF_HD,
     1, PORT_STATE_LOADER, 8, HWF_BASE | HWF_HD | HWF_240V, 0, -1, kOneQuery},
    {"IspBannerLeavesTheHdFlagAsItWas",
     {{kAnyBaud, "?\n", "VOV 50v3 ISP\r\n", -1}},
     5, 13, HWF_BASE | HWF_240V,
     1, PORT_STATE_LOADER, 8, HWF_BASE, 0, -1, kOneQuery},
    {"ThreeInvalidCommandsAreTheDebugInterpreter",
     {{kAnyBaud, "?\n", "Invalid Command\r\n", -1}},
     1, 11, HWF_BASE,
     1, PORT_STATE_DEBUG, 11, HWF_BASE, 0, -1, kThreeQueries},
    {"TwoInvalidCommandsTryTheNextSpeed",
     {{19200, "?\n", "Invalid Command\r\n", 2}, {1200, "?\n", "Ziduruzer T2v v3.09\r\n", -1}},
     5, 13, HWF_BASE,
     1, PORT_STATE_APPLICATION, 11, HWF_BASE, 1, 1, {"\n", "?\n", "\n", "?\n", "\n", "?\n", "\n", "?\n"}},
    {"LoaderQuestionMarksThenItsBannerForS",
     {{kAnyBaud, "?\n", "??", -1}, {kAnyBaud, "S", "VOV 20 ISP\r\n", -1}},
     5, 13, HWF_BASE,
     1, PORT_STATE_LOADER, 1, HWF_BASE, 0, -1, {"\n", "?\n", "S"}},
    {"BootLoaderPromptThenItsBannerForV",
     {{kAnyBaud, "?\n", "!\n", -1}, {kAnyBaud, "V\n", "DVB BOOT GF9452v 0.24\n", -1}},
     1, 11, HWF_BASE | HWF_NEEDS_NEW_LOADER | HWF_NEW_LOADER,
     1, PORT_STATE_BOOT_LOADER, 11, HWF_BASE | HWF_GF9452V | HWF_LOADER_024, 0, -1, {"\n", "?\n", "V\n"}},
    {"ProgrammerBannerWithItsFlagChanges",
     {{kAnyBaud, "?\n", "VOV 40 EEPROM Prog\r\n", -1}},
     5, 13, HWF_BASE | HWF_HD,
     1, PORT_STATE_PROGRAMMER, 3, HWF_BASE | HWF_VOV40, 0, -1, kOneQuery},
    {"ApplicationBannerKeepsAKnownModel",
     {{kAnyBaud, "?\n", "Ziduruzer T2v v3.09\r\n", -1}},
     1, 9, HWF_BASE,
     1, PORT_STATE_APPLICATION, 9, HWF_BASE, 0, 0, kOneQuery},
    {"ShortReplyIsNoBanner",
     {{19200, "?\n", "VOV 2", -1}, {1200, "?\n", "VOV 2 V1.0\r\n", -1}},
     5, 13, HWF_BASE,
     1, PORT_STATE_APPLICATION, 0, HWF_BASE, 1, 1, {"\n", "?\n", "\n", "?\n", "\n", "?\n", "\n", "?\n"}},
};

class CCheckConnect : public CUnitLinkTest, public ::testing::WithParamInterface<CCheckCase> {};
}  // namespace

TEST_P(CCheckConnect, IdentifiesWhatAnswers)
{
    const CCheckCase& c = GetParam();
    for (const CUnitRule& rule : c.m_aRules)
        Rule("", rule.m_dwBaud, rule.m_pszEnd, rule.m_strAnswer, "", rule.m_nTimes);
    m_port.m_nPortState = c.m_nPortState;
    m_port.m_nModel = c.m_nModel;
    m_port.m_wHardwareFlags = c.m_wFlags;
    // The sweep starts at index 0 of the speed table, 19200.
    EXPECT_EQ(m_port.CheckConnectTo(0), c.m_nResult);
    EXPECT_EQ(m_port.m_nPortState, c.m_nPortStateAfter);
    EXPECT_EQ(m_port.m_nModel, c.m_nModelAfter);
    EXPECT_EQ(m_port.m_wHardwareFlags, c.m_wFlagsAfter);
    EXPECT_EQ(m_port.m_nSpeedIndex, c.m_nSpeedIndexAfter);
    EXPECT_EQ(m_port.m_nAppSpeedIndex, c.m_nAppSpeedIndexAfter);
    EXPECT_EQ(Writes(), c.m_astrWrites);
    // The port is left open after the check in every case.
    EXPECT_TRUE(m_port.IsPortOpen());
}

INSTANTIATE_TEST_SUITE_P(Cases, CCheckConnect, ::testing::ValuesIn(kCheckCases),
                         [](const auto& param) { return std::string(param.param.m_pszName); });

TEST_F(CUnitLinkTest, CheckConnectToGoesRoundTheSpeedsFromTheStartAndStopsBeforeIt)
{
    m_port.m_nPortState = PORT_STATE_APPLICATION;
    const uint64_t nStartMs = NowMs();
    EXPECT_EQ(m_port.CheckConnectTo(5), 0);
    std::vector<DWORD> adwExpected;
    // Starting at 5, the speeds go 5, 6, 7, 0, ... 4, wrapping modulo 8, and each query is two
    // writes at that speed.
    for (int i = 0; i < 8; ++i)
        for (int nQuery = 0; nQuery < 3; ++nQuery)
            adwExpected.insert(adwExpected.end(), 2, g_adwSpeedTable[(5 + i) % 8]);  // wake, query
    EXPECT_EQ(WriteBauds(), adwExpected);
    // The index is back at the start; the port stays at the speed last tried.
    EXPECT_EQ(m_port.m_nSpeedIndex, 5);
    EXPECT_EQ(m_line.InstallerSettings().m_dwBaudRate, 9600u);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_APPLICATION);
    EXPECT_TRUE(m_port.IsPortOpen());
    // 8 speeds x 3 queries x at least 520 ms: about 13 s.
    EXPECT_GE(NowMs() - nStartMs, 8u * 3 * 520);
    EXPECT_LT(NowMs() - nStartMs, 15000u);
}

TEST_F(CUnitLinkTest, CheckConnectToOnAMissingPortFailsAtOnce)
{
    m_port.m_strPortName = PortName(7);
    EXPECT_EQ(m_port.CheckConnectTo(0), 0);
    EXPECT_FALSE(m_port.IsPortOpen());
    // The simulated clock still reads 0, so no time was spent waiting on a port that did not open.
    EXPECT_EQ(NowMs(), 0u);
}

TEST_F(CUnitLinkTest, CheckConnectToWithAStartOutsideTheTableStillEnds)
{
    // 8 is one past the eight-entry table, yet the wrap still covers eight speeds at three queries
    // each, 48 writes. The index is reset to 0, and the line is left at 115200, the last speed
    // tried (index 7).
    EXPECT_EQ(m_port.CheckConnectTo(8), 0);
    EXPECT_EQ(m_port.m_nSpeedIndex, 0);
    EXPECT_EQ(m_line.InstallerSettings().m_dwBaudRate, 115200u);
    EXPECT_EQ(Writes().size(), 8u * 3 * 2);
}
