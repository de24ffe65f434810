/*
 * Tests SwitchUnitLinkSpeed and the table that maps link speed indexes to the unit's speed codes.
 * Each test opens the port at index 0 (19200), sets the port state and the target index without
 * reopening, and then checks the bursts the unit received and the speed of each. The rules'
 * programs make the unit answer only at the speed it should then be running.
 */
#include <gtest/gtest.h>

#include "UnitLinkFixture.h"
#include "link/UnitLinkSpeed.h"

namespace {
using Strings = std::vector<std::string>;
// Reply of the application to the "?\n" check.
const std::string kT2vBanner = "Ziduruzer T2v v3.09\r\n";

class CUnitLinkSpeedTest : public CUnitLinkTest {
protected:
    void SetUp() override
    {
        CUnitLinkTest::SetUp();
        // Later changes to m_nSpeedIndex do not reopen, so the port is still at 19200 when the
        // switch begins.
        OpenAtSpeed(0);
    }
};
}  // namespace

TEST(UnitSpeedCodes, ByLinkSpeedIndex)
{
    const unsigned kCodes[] = {4, 0, 1, 2, 3, 5, 6, 7};  // 19200, 1200, ... 115200
    for (int i = 0; i < UNIT_SPEED_CODE_COUNT; ++i)
        EXPECT_EQ(g_anUnitSpeedCodes[i], kCodes[i]) << g_adwSpeedTable[i];
}

TEST_F(CUnitLinkSpeedTest, APortAlreadyAtTheSpeedSendsNoSpeedCommand)
{
    // With the index still 0 the port is already at the target, so only the check is written.
    Rule("app", 19200, "?\n", kT2vBanner);
    m_port.m_nPortState = PORT_STATE_APPLICATION;
    EXPECT_EQ(m_port.SwitchUnitLinkSpeed(), 1);
    EXPECT_EQ(Writes(), Strings{"?\n"});
}

TEST_F(CUnitLinkSpeedTest, TheDebugInterpreterGetsFiveBytesWithTheTerminatingZero)
{
    m_strProgram = "debug";
    // The matching rule moves the unit to "debug fast", which answers only at 115200, so a check
    // still sent at 19200 gets no reply.
    Rule("debug", 19200, std::string("dB7\n\0", 5), "\n", "debug fast");
    Rule("debug fast", 115200, "?\n", "Invalid Command\r\n");
    m_port.m_nPortState = PORT_STATE_DEBUG;
    m_port.m_nSpeedIndex = 7;
    EXPECT_EQ(m_port.SwitchUnitLinkSpeed(), 1);
    // "Invalid" at the first check is no proof: the second one is.
    EXPECT_EQ(Writes(), (Strings{"\n", std::string("dB7\n\0", 5), "?\n", "?\n"}));
    EXPECT_EQ(WriteBauds(), (std::vector<DWORD>{19200, 19200, 115200, 115200}));
    // The installer side of the line ended at 115200 too.
    EXPECT_EQ(m_line.InstallerSettings().m_dwBaudRate, 115200u);
}

TEST_F(CUnitLinkSpeedTest, TheApplicationGetsTheWholeCommandAfterAPause)
{
    Rule("app", 19200, "SSB5\n", "\n", "fast");
    Rule("fast", 38400, "?\n", kT2vBanner);
    m_port.m_nPortState = PORT_STATE_APPLICATION;
    m_port.m_nSpeedIndex = 5;
    const uint64_t nStartNs = m_clock.NowNs();
    EXPECT_EQ(m_port.SwitchUnitLinkSpeed(), 1);
    EXPECT_EQ(Writes(), (Strings{"\n", "SSB5\n", "?\n"}));
    // The first burst, the "\n", starts no sooner than 500 ms after the call.
    EXPECT_GE(m_unit.Bursts()[0].m_nStartNs - nStartNs, 500 * kMsNs);
}

TEST_F(CUnitLinkSpeedTest, AReplyFromSomethingElseClosesThePort)
{
    Rule("app", 19200, "?\n", "hello there\r\n");
    m_port.m_nPortState = PORT_STATE_APPLICATION;
    // A reply that is neither the banner nor a blank or refused line makes the switch fail and
    // closes the port.
    EXPECT_EQ(m_port.SwitchUnitLinkSpeed(), 0);
    EXPECT_FALSE(m_port.IsPortOpen());
}

TEST_F(CUnitLinkSpeedTest, SilenceAtTheNewSpeedClosesThePortAfterThreeChecks)
{
    m_port.m_nPortState = PORT_STATE_APPLICATION;
    m_port.m_nSpeedIndex = 7;
    EXPECT_EQ(m_port.SwitchUnitLinkSpeed(), 0);
    EXPECT_FALSE(m_port.IsPortOpen());
    // Nothing answers, so the count comes to twelve check writes, three checks of four each.
    EXPECT_EQ(Count("?\n"), 3u * 4);
}

TEST_F(CUnitLinkSpeedTest, OnlyBlankOrRefusedRepliesStillCountAsAnAnswer)
{
    // A blank reply to the check counts as an answer.
    Rule("app", 19200, "?\n", "\n");
    m_port.m_nPortState = PORT_STATE_APPLICATION;
    EXPECT_EQ(m_port.SwitchUnitLinkSpeed(), 1);
    EXPECT_TRUE(m_port.IsPortOpen());
}
