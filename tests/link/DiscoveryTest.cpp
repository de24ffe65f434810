#include <gtest/gtest.h>

#include <algorithm>

#include "SimPortFixture.h"
#include "UnitLinkFixture.h"
#include "link/HardwareFlags.h"

namespace {
using Strings = std::vector<std::string>;
const std::string kT2vBanner = "Ziduruzer T2v v3.09\r\n";
// The status FindVOV leaves when no port yields a unit.
const char kNotFound[] =
    "Warning : Unable to locate Vivora hardware on any serial port. Check cable connection and try again";

class CFindVOVTest : public CUnitLinkTest {
protected:
    // The speeds the "?\n" queries went out at, in order.
    static std::vector<DWORD> QueryBauds(const CScriptedPeer& peer)
    {
        // Wake newlines and other commands are left out, leaving only the speed of each
        // identification query.
        std::vector<DWORD> adw;
        for (const auto& burst : peer.Bursts())
            if (burst.m_strBytes == "?\n")
                adw.push_back(burst.m_dwBaud);
        return adw;
    }
    // Three queries at each speed, in table order.
    static std::vector<DWORD> EverySpeedThreeTimes()
    {
        std::vector<DWORD> adw;
        for (DWORD dwBaud : g_adwSpeedTable)
            adw.insert(adw.end(), 3, dwBaud);
        return adw;
    }
};
}  // namespace

TEST_F(CFindVOVTest, SkipsMissingAndSilentPortsAndFindsTheApplicationOnCOM3)
{
    // COM2 answers nothing, so all eight speeds are tried there three times before the unit on
    // COM3 answers at 19200.
    CScriptedPeer& com2 = AddSilentPort(2);
    Rule("app", 19200, "?\n", kT2vBanner);
    ASSERT_EQ(m_port.FindVOV(&m_strStatus), 1);
    EXPECT_EQ(QueryBauds(com2), EverySpeedThreeTimes());
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_APPLICATION);
    EXPECT_EQ(m_port.m_nModel, 11);
    EXPECT_EQ(m_strStatus, "Ziduruzer T2v found");
    // A successful find still closes the port and leaves both speed indexes at the one that
    // answered, here 0.
    EXPECT_FALSE(m_port.IsPortOpen());
    EXPECT_EQ(m_port.m_nSpeedIndex, 0);
    EXPECT_EQ(m_port.m_nAppSpeedIndex, 0);
    EXPECT_EQ(m_port.m_nPortNumber, 3);
    EXPECT_EQ(m_port.m_strPortName, PortName(3));
    EXPECT_EQ(Writes(), (Strings{"\n", "?\n"}));
}

TEST_F(CFindVOVTest, TriesTheSpeedsInTableOrderUntilTheUnitAnswers)
{
    Rule("app", 57600, "?\n", kT2vBanner);
    ASSERT_EQ(m_port.FindVOV(&m_strStatus), 1);
    std::vector<DWORD> adwExpected = EverySpeedThreeTimes();
    adwExpected.resize(3 * 6 + 1);  // found at the first query at 57600
    EXPECT_EQ(QueryBauds(m_unit), adwExpected);
    EXPECT_EQ(m_port.m_nSpeedIndex, 6);
    EXPECT_EQ(m_port.m_nAppSpeedIndex, 6);
}

TEST_F(CFindVOVTest, ALoaderThatKeepsAnsweringQuestionMarksCountsAsFoundAt19200)
{
    Rule("", kAnyBaud, "?\n", "??");
    Rule("", kAnyBaud, "X", "\r");
    ASSERT_EQ(m_port.FindVOV(&m_strStatus), 1);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_LOADER);
    EXPECT_EQ(m_port.m_nSpeedIndex, 0);
    EXPECT_EQ(m_port.m_nModel, 13);
    EXPECT_FALSE(m_port.IsPortOpen());
    // Each "??" is followed by "X" to start the application, then the next query.
    EXPECT_EQ(Writes(), (Strings{"\n", "?\n", "X", "\n", "?\n", "X", "\n", "?\n", "X"}));
    EXPECT_EQ(QueryBauds(m_unit), (std::vector<DWORD>{19200, 19200, 19200}));
}

TEST_F(CFindVOVTest, ALoaderSeenAboveTheStartSpeedIsProbedOnceMoreAt19200)
{
    Rule("", 38400, "?\n", "??");
    Rule("", kAnyBaud, "X", "\r");
    ASSERT_EQ(m_port.FindVOV(&m_strStatus), 1);
    EXPECT_EQ(m_port.m_nSpeedIndex, 0);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_LOADER);
    std::vector<DWORD> adwExpected = EverySpeedThreeTimes();
    adwExpected.resize(3 * 6);
    adwExpected.insert(adwExpected.end(), 3, 19200);
    EXPECT_EQ(QueryBauds(m_unit), adwExpected);
}

TEST_F(CFindVOVTest, TheDebugInterpreterIsLeftAndTheApplicationFoundNext)
{
    m_strProgram = "debug";
    Rule("debug", kAnyBaud, "?\n", "Invalid Command\r\n");
    Rule("debug", kAnyBaud, "dx\n", "\n", "app");
    Rule("app", kAnyBaud, "@0\n", "\n");
    Rule("app", 19200, "?\n", kT2vBanner);
    ASSERT_EQ(m_port.FindVOV(&m_strStatus), 1);
    EXPECT_EQ(Writes(), (Strings{"\n", "?\n", "dx\n", "@0\n", "\n", "?\n"}));
    auto bursts = m_unit.Bursts();
    // Bursts 2 and 3 are "dx" and "@0\n"; the reset waits at least 2 s after leaving the
    // interpreter.
    EXPECT_GE(bursts[3].m_nStartNs - bursts[2].m_nEndNs, 2000 * kMsNs);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_APPLICATION);
    EXPECT_EQ(m_strStatus, "Ziduruzer T2v found");
}

namespace {
struct CIspProbeCase {
    const char* m_pszName;
    std::string m_strBanner;
    int m_nModel;
    uint16_t m_wFlags;
    Strings m_astrWrites;
};

// Found either way; the probe's shorter family list knows no "ZIDURUZER T2", so that
// banner is no match and the loader is taken at 19200 by the rule for a loader.
const CIspProbeCase kIspProbeCases[] = {
    {"BannerOfTheFamily", "ZIDURUZER T2v2 ISP 240V\r\n", 11, HWF_BASE | HWF_HD | HWF_240V, {"\n", "?\n", "X"}},
    {"BannerWithoutAProbeFamily", "ZIDURUZER T2 ISP 240V\r\n", 10, HWF_BASE, {"\n", "?\n", "X"}},
};

class CIspProbe : public CFindVOVTest, public ::testing::WithParamInterface<CIspProbeCase> {};
}  // namespace

TEST_P(CIspProbe, StartsTheApplicationAndTakesTheLoader)
{
    const CIspProbeCase& c = GetParam();
    m_strProgram = "loader";
    // HWF_HD is set first so the cases show whether the banner keeps or drops it.
    m_port.m_wHardwareFlags = HWF_BASE | HWF_HD;
    Rule("loader", kAnyBaud, "?\n", c.m_strBanner);
    Rule("loader", kAnyBaud, "X", "\r", "app");
    ASSERT_EQ(m_port.FindVOV(&m_strStatus), 1);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_LOADER);
    EXPECT_EQ(m_port.m_nModel, c.m_nModel);
    EXPECT_EQ(m_port.m_wHardwareFlags, c.m_wFlags);
    EXPECT_EQ(m_port.m_nSpeedIndex, 0);
    EXPECT_EQ(Writes(), c.m_astrWrites);
}

INSTANTIATE_TEST_SUITE_P(Cases, CIspProbe, ::testing::ValuesIn(kIspProbeCases),
                         [](const auto& param) { return std::string(param.param.m_pszName); });

TEST_F(CFindVOVTest, EightSilentPortsCostAboutAHundredSecondsAndFail)
{
    for (int nPort : {1, 2, 4, 5, 6, 7, 8})
        AddSilentPort(nPort);
    ASSERT_EQ(m_port.FindVOV(&m_strStatus), 0);
    EXPECT_EQ(m_strStatus, kNotFound);
    EXPECT_FALSE(m_port.IsPortOpen());
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_UNKNOWN);
    // After a failed scan, the port number is 9, one past the last port tried.
    EXPECT_EQ(m_port.m_nPortNumber, 9);
    EXPECT_EQ(m_port.m_nSpeedIndex, 0);
    // Each query: wake newline, 20 ms, one empty drain read (6 ms), "?\n", 500 ms, and one
    // empty read of 64 bytes (64 + 5 ms); three queries at each of the eight speeds.
    uint64_t nQueryLineNs = 0;
    for (DWORD dwBaud : g_adwSpeedTable)
        nQueryLineNs += LineNs(1, dwBaud) + LineNs(2, dwBaud);
    // 24 is 8 speeds x 3 queries, and 69 ms is the 64-byte read plus 5 ms. The line time is three
    // queries' wake and query bytes at each speed, and the total must match eight ports to within
    // 1 ms.
    const uint64_t nPortNs = 24 * (20 + 6 + 500 + 69) * kMsNs + 3 * nQueryLineNs;
    EXPECT_NEAR(double(m_clock.NowNs()), double(8 * nPortNs), double(kMsNs));
    EXPECT_EQ(QueryBauds(m_unit), EverySpeedThreeTimes());
}

TEST_F(CFindVOVTest, AUnitIdentifiedBeforeIsLookedForAgainWhereItWasFound)
{
    CScriptedPeer& com6 = AddSilentPort(6);
    m_port.m_nPortState = PORT_STATE_APPLICATION;
    // With port number 6 remembered, COM6 gets no bytes. The unit is found on COM3 at 9600 (index
    // 4), while m_nPortNumber still reads 6.
    m_port.m_nPortNumber = 6;
    Rule("app", 9600, "?\n", kT2vBanner);
    ASSERT_EQ(m_port.FindVOV(&m_strStatus), 1);
    EXPECT_TRUE(com6.Received().empty());
    EXPECT_EQ(m_port.m_nPortNumber, 6);
    EXPECT_EQ(m_port.m_strPortName, PortName(3));
    EXPECT_EQ(m_port.m_nSpeedIndex, 4);
}

TEST_F(CFindVOVTest, AUnitThatChangesItsAnswersCannotKeepTheScanGoingRound)
{
    // At 1200 the loader's "??", at 19200 the debug interpreter: the scan goes back to
    // 19200 once, then on through the speeds, and ends.
    Rule("", 1200, "?\n", "??");
    Rule("", kAnyBaud, "X", "\r");
    Rule("", 19200, "?\n", "Invalid Command\r\n");
    Rule("", kAnyBaud, "dx\n", "\n");
    Rule("", kAnyBaud, "@0\n", "\n");
    EXPECT_EQ(m_port.FindVOV(&m_strStatus), 0);
    EXPECT_EQ(m_strStatus, kNotFound);
    // The loader state it leaves has COM3 scanned again for each port number up to 8:
    // six scans, each at 1200 twice.
    auto adwBauds = QueryBauds(m_unit);
    // Six scans, two visits to 1200 in each, three queries per visit.
    EXPECT_EQ(std::count(adwBauds.begin(), adwBauds.end(), 1200u), 6 * 2 * 3);
}

TEST_F(CFindVOVTest, TracesEntryAndExit)
{
    CScopedWorkDir dir;
    m_port.m_bTrace = 1;
    Rule("app", 19200, "?\n", kT2vBanner);
    ASSERT_EQ(m_port.FindVOV(&m_strStatus), 1);
    std::string strLog = CScopedWorkDir::ReadLog();
    // Both trace lines must be present, with the entry line before the exit line.
    size_t nEnter = strLog.find("FunctionEnter:  FindVOV\n");
    size_t nExit = strLog.find("FunctionExit:  FindVOV\n");
    ASSERT_NE(nEnter, std::string::npos);
    ASSERT_NE(nExit, std::string::npos);
    EXPECT_LT(nEnter, nExit);
}
