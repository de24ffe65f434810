/*
 * Tests entering and leaving the unit's debug interpreter. The fixture scripts a simulated unit
 * whose application answers the query with its banner and moves to the "debug" program on the
 * access code. The interpreter answers every query with "Invalid Command" and returns to the
 * application on "dx". Each test picks the starting program through m_strProgram and checks
 * writes, port state, status text and timing.
 */
#include <gtest/gtest.h>

#include "UnitLinkFixture.h"

namespace {
using Strings = std::vector<std::string>;
const std::string kT2vBanner = "Ziduruzer T2v v3.09\r\n";
// The interpreter answers all three queries with "Invalid Command", so identifying it takes three
// queries.
const Strings kOneIdentification = {"\n", "?\n", "\n", "?\n", "\n", "?\n"};

class CDebugModeTest : public CUnitLinkTest {
protected:
    void SetUp() override
    {
        CUnitLinkTest::SetUp();
        Rule("app", kAnyBaud, "?\n", kT2vBanner);
        // The last argument names the program the scripted unit switches to after answering.
        Rule("app", kAnyBaud, "S3478.9\n", "\n", "debug");
        Rule("app", kAnyBaud, "@0\n", "\n");
        Rule("debug", kAnyBaud, "?\n", "Invalid Command\r\n");
        Rule("debug", kAnyBaud, "dx\n", "\n", "app");
    }
};

}  // namespace

TEST_F(CDebugModeTest, EnterWhenAlreadyInTheDebugInterpreterSendsNoCommand)
{
    m_strProgram = "debug";
    EXPECT_EQ(m_port.EnterDebugMode(&m_strStatus), 1);
    // Three invalid answers identify the interpreter at once, so no access code is sent.
    EXPECT_EQ(Writes(), kOneIdentification);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_DEBUG);
}

TEST_F(CDebugModeTest, EnterFromTheApplicationSendsTheAccessCodeMaskedInTheTrace)
{
    CScopedWorkDir dir;
    m_port.m_bTrace = 1;
    EXPECT_EQ(m_port.EnterDebugMode(&m_strStatus), 1);
    EXPECT_EQ(Count("S3478.9\n"), 1u);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_DEBUG);
    std::string strLog = CScopedWorkDir::ReadLog();
    // The access code must never appear in the trace; it is logged masked, with its newline shown
    // as <0a>.
    EXPECT_EQ(strLog.find("S3478.9"), std::string::npos);
    EXPECT_NE(strLog.find("\"********<0a>\""), std::string::npos);
}

TEST_F(CDebugModeTest, EnterFromTheLoaderStartsTheApplicationFirst)
{
    m_strProgram = "loader";
    Rule("loader", kAnyBaud, "?\n", "??");
    Rule("loader", kAnyBaud, "S", "ZIDURUZER T2v2 ISP\r\n");
    Rule("loader", kAnyBaud, "X", "\r", "app");
    EXPECT_EQ(m_port.EnterDebugMode(&m_strStatus), 1);
    // From the loader, "S" fetches its banner and "X" starts the application. One query then finds
    // the application, the access code follows, and three queries confirm the interpreter.
    EXPECT_EQ(Writes(), (Strings{"\n", "?\n", "S", "X", "\n", "?\n", "S3478.9\n", "\n", "?\n", "\n", "?\n", "\n",
                                 "?\n"}));
}

TEST_F(CDebugModeTest, EnterFailsWithThePortLeftOpen)
{
    m_strProgram = "silent";
    EXPECT_EQ(m_port.EnterDebugMode(&m_strStatus), 0);
    EXPECT_EQ(m_strStatus, "Failed to enter debug mode");
    EXPECT_TRUE(m_port.IsPortOpen());
}

TEST_F(CDebugModeTest, ExitReturnsToTheApplicationsFirstSpeed)
{
    m_strProgram = "debug";
    // The exit must come back at the index saved for the application, not at the table start.
    m_port.m_nAppSpeedIndex = 5;
    const uint64_t nStartMs = NowMs();
    EXPECT_EQ(m_port.ExitDebugMode(&m_strStatus), 1);
    EXPECT_EQ(Count("dx\n"), 1u);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_APPLICATION);
    EXPECT_EQ(m_port.m_nSpeedIndex, 5);
    // At least 2.5 s pass between sending "dx" and the return.
    EXPECT_GE(NowMs() - nStartMs, 2500u);
}

TEST_F(CDebugModeTest, ExitWithNothingAnsweringReopensAndSendsTheResetOnEachAttempt)
{
    m_strProgram = "silent";
    OpenAtSpeed(0);
    CCountingDevices counting(m_devices);
    m_platform.m_pDevices = &counting;
    EXPECT_EQ(m_port.ExitDebugMode(&m_strStatus), 0);
    // Each of the three attempts reopens the port.
    EXPECT_EQ(counting.m_nOpens, 3);
    EXPECT_EQ(m_strStatus, "Failed to exit debug mode");
    EXPECT_FALSE(m_port.IsPortOpen());
    // Each attempt: eight speeds of three queries, then "@0\n" (four sends, never
    // acknowledged) at the start speed the reopen restores.
    auto bursts = m_unit.Bursts();
    size_t nReset = 0;
    for (const auto& burst : bursts) {
        if (burst.m_strBytes != "@0\n")
            continue;
        ++nReset;
        EXPECT_EQ(burst.m_dwBaud, 19200u);
    }
    EXPECT_EQ(nReset, 3u * 4);
    EXPECT_EQ(Count("?\n"), 3u * 8 * 3);
}
