/*
 * Tests PowerOffZones and PowerUpUnit against a unit whose rules play its programs: "app", then
 * "on" after "P1P1\n", then "debug" after the debug command. Checks compare the full sequence of
 * writes, counts of single commands and, in virtual time, the gaps between burst starts.
 * CPowerUpTest leaves the port closed, so PowerUpUnit opens it itself.
 */
#include <gtest/gtest.h>

#include "UnitLinkFixture.h"

namespace {
using Strings = std::vector<std::string>;
const std::string kT2vBanner = "Ziduruzer T2v v3.09\r\n";

class CUnitPowerTest : public CUnitLinkTest {
protected:
    // The application, zone 1 off or on, acknowledges any other command line.
    void AcknowledgeTheRest()
    {
        // Every command line ends with "\n", so these match any line in "app" or "on". The debug
        // program gets no such catch-all.
        Rule("app", kAnyBaud, "\n", "\n");
        Rule("on", kAnyBaud, "\n", "\n");
    }
    uint64_t StartOf(const std::string& strWrite, size_t nOccurrence) const
    {
        for (const auto& burst : m_unit.Bursts())
            if (burst.m_strBytes == strWrite && nOccurrence-- == 0)
                return burst.m_nStartNs;
        return 0;
    }
};
}  // namespace

TEST_F(CUnitPowerTest, AZoneStillOnIsToldAgainAndTheNextRoundCounts)
{
    OpenAtSpeed(0);
    Rule("app", kAnyBaud, "P1P?\n", "P1P0\n");
    // Limited to one match, so the second "P2P?\n" falls through to the rule below. The sequence
    // shows "P2P0\n" resent after the first round and a second round in which every zone reports
    // 0.
    Rule("app", kAnyBaud, "P2P?\n", "P2P1\n", "", 1);
    Rule("app", kAnyBaud, "P2P?\n", "P2P0\n");
    Rule("app", kAnyBaud, "P3P?\n", "P3P0\n");
    AcknowledgeTheRest();
    EXPECT_EQ(m_port.PowerOffZones(), 1);
    EXPECT_EQ(Writes(), (Strings{"P1P0\n", "P2P0\n", "P3P0\n", "P1P?\n", "P2P?\n", "P2P0\n", "P3P?\n", "P1P?\n",
                                 "P2P?\n", "P3P?\n"}));
}

TEST_F(CUnitPowerTest, ASilentUnitGetsFourRoundsOfQueriesEachSentFourTimes)
{
    OpenAtSpeed(0);
    EXPECT_EQ(m_port.PowerOffZones(), 0);
    for (const char* pszQuery : {"P1P?\n", "P2P?\n", "P3P?\n"})
        EXPECT_EQ(Count(pszQuery), 4u * 4) << pszQuery;
    for (const char* pszOff : {"P1P0\n", "P2P0\n", "P3P0\n"})
        EXPECT_EQ(Count(pszOff), 4u) << pszOff;
}

// Zone 1 off until "P1P1\n"; the debug interpreter reports 2, then 9 (up).
class CPowerUpTest : public CUnitPowerTest {
protected:
    void SetUp() override
    {
        CUnitPowerTest::SetUp();
        Rule("app", 19200, "?\n", kT2vBanner);
        Rule("app", kAnyBaud, "P1P?\n", "P1P0\n");
        Rule("app", kAnyBaud, "P1P1\n", "\n", "on");
        Rule("on", kAnyBaud, "P1P?\n", "P1P1\n");
        Rule("on", kAnyBaud, "?\n", kT2vBanner);
        Rule("on", kAnyBaud, "S3478.9\n", "\n", "debug");
        // "2" once, then "9" for every later query.
        Rule("debug", kAnyBaud, "dP?\n", "2\n", "", 1);
        Rule("debug", kAnyBaud, "dP?\n", "9\n");
        Rule("debug", kAnyBaud, "?\n", "Invalid Command\r\n");
        AcknowledgeTheRest();
    }
};

TEST_F(CPowerUpTest, WithoutThePowerStateQuerySwitchesZone1OnAndPolls)
{
    EXPECT_EQ(m_port.PowerUpUnit(0), 1);
    EXPECT_EQ(Writes(), (Strings{"\n", "?\n", "SST0\n", "P1P?\n", "P1P1\n", "P1S4\n", "SVM0\n", "P1M1\n", "P1P?\n",
                                 "P1S4\n", "SVM0\n", "P1M1\n"}));
    // The second "P1P?\n" starts at least 10 s after the first "P1M1\n".
    EXPECT_GE(StartOf("P1P?\n", 1) - StartOf("P1M1\n", 0), 10000 * kMsNs);
    EXPECT_EQ(Count("dP?\n"), 0u);
}

TEST_F(CPowerUpTest, WithThePowerStateQueryAsksTheDebugInterpreterUntilItSays9)
{
    EXPECT_EQ(m_port.PowerUpUnit(1), 1);
    // The wake and check pair is written three times, since the debug program refuses "?\n". Then
    // "dP?\n" is sent until it gets 9, with the two queries at least 1 s apart.
    EXPECT_EQ(Writes(), (Strings{"\n", "?\n", "SST0\n", "P1P?\n", "P1P1\n", "S3478.9\n", "\n", "?\n", "\n", "?\n",
                                 "\n", "?\n", "dP?\n", "dP?\n"}));
    EXPECT_GE(StartOf("dP?\n", 1) - StartOf("dP?\n", 0), 1000 * kMsNs);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_DEBUG);
}

TEST_F(CPowerUpTest, AUnitAlreadyUpInItsDebugInterpreterAnswersAtOnce)
{
    m_strProgram = "up";
    // Program "up" has only these two rules: a single "dP?\n" answered 9, and no "SST0\n", shows
    // the power-on steps were skipped.
    Rule("up", kAnyBaud, "dP?\n", "9\n");
    Rule("up", kAnyBaud, "?\n", "Invalid Command\r\n");
    EXPECT_EQ(m_port.PowerUpUnit(1), 1);
    EXPECT_EQ(Count("dP?\n"), 1u);
    EXPECT_EQ(Count("SST0\n"), 0u);
}

TEST_F(CPowerUpTest, ZoneOneAlreadyOnNeedsNoSwitchingOn)
{
    m_strProgram = "on";
    // Starts in "on", so "P1P1\n" is never written.
    EXPECT_EQ(m_port.PowerUpUnit(0), 1);
    EXPECT_EQ(Writes(), (Strings{"\n", "?\n", "SST0\n", "P1P?\n", "SVM0\n", "P1M1\n", "P1S4\n", "P1P?\n", "P1S4\n",
                                 "SVM0\n", "P1M1\n"}));
}

TEST_F(CUnitPowerTest, PowerUpOfAUnitThatNeverComesUpGivesUpAfterPolling)
{
    Rule("app", 19200, "?\n", kT2vBanner);
    // No rule switches to "on", so "P1P1\n" is only acknowledged and the queries keep reporting 0.
    // The call fails and closes the port after 35 to 55 s of virtual time.
    Rule("app", kAnyBaud, "P1P?\n", "P1P0\n");
    AcknowledgeTheRest();
    const uint64_t nStartMs = NowMs();
    EXPECT_EQ(m_port.PowerUpUnit(0), 0);
    EXPECT_FALSE(m_port.IsPortOpen());
    EXPECT_GE(NowMs() - nStartMs, 35000u);
    EXPECT_LT(NowMs() - nStartMs, 35000u + 20000);
}
