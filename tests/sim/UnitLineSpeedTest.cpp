// The unit runs at its own speed: what is sent at another arrives garbled, both ways, and
// the speed changes where the loader, the application and the interpreter say.
#include "UnitBenchFixture.h"

TEST_F(CUnitBenchTest, AQueryAtAnotherSpeedGetsNoBannerAndTheRightSpeedRecovers)
{
    StartScenario("current");
    // Every speed in the table except 19200, the one the unit runs at. The leading newline is part
    // of each query, and no reply may contain the banner.
    for (DWORD dwBaud : {1200u, 2400u, 4800u, 9600u, 38400u, 57600u, 115200u}) {
        SetBaud(dwBaud);
        const std::string strReply = Exchange("\n?\n", 600);
        EXPECT_EQ(strReply.find("Ziduruzer"), std::string::npos) << dwBaud;
    }
    SetBaud(19200);
    // A bare newline is sent before the query, as at 317, so that the query itself is a line of
    // its own after the garbled input.
    Exchange("\n", 50);
    EXPECT_EQ(Exchange("?\n"), "Ziduruzer T2v v3.09\n");
}

TEST_F(CUnitBenchTest, RepliesAtTheUnitsSpeedArriveGarbledAtAnother)
{
    StartScenario("current");
    // The query goes out at 19200, and the bench switches to 115200 before the reply arrives.
    // Bytes still come, but not the banner.
    Write("?\n");
    SetBaud(115200);
    const std::string strReply = Collect(50);
    EXPECT_FALSE(strReply.empty());
    EXPECT_NE(strReply, "Ziduruzer T2v v3.09\n");
}

// One speed change: the scenario, an optional command acknowledged at 19200, the change command
// and its acknowledgement, the baud the unit should then run at, and a query with its reply at
// that baud.
struct CSpeedCase {
    const char* m_pszName;
    const char* m_pszScenario;
    const char* m_pszSetup;   // commands at 19200 first, each acknowledged
    std::string m_strChange;  // the speed command
    const char* m_pszAck;
    DWORD m_dwNewBaud;
    const char* m_pszQuery;
    const char* m_pszReply;  // to the query at the new speed
};

class CUnitSpeedTest : public CUnitBenchTest, public ::testing::WithParamInterface<CSpeedCase> {};

TEST_P(CUnitSpeedTest, TheUnitAcknowledgesAtTheOldSpeedAndAnswersAtTheNew)
{
    const CSpeedCase& speed = GetParam();
    StartScenario(speed.m_pszScenario);
    // An empty setup is skipped.
    if (*speed.m_pszSetup != '\0') {
        ASSERT_EQ(Exchange(speed.m_pszSetup), "\n");
    }
    // Only 10 ms are allowed, and the acknowledgement is read while the bench is still at the old
    // baud.
    EXPECT_EQ(Exchange(speed.m_strChange, 10), speed.m_pszAck);
    EXPECT_EQ(m_pBench->Unit().Speed(), speed.m_dwNewBaud);
    // Before the bench changes speed, the unit no longer answers the query correctly.
    EXPECT_NE(Exchange(speed.m_pszQuery, 300), speed.m_pszReply);  // the old speed no longer works
    SetBaud(speed.m_dwNewBaud);
    Exchange("\n", 300);
    EXPECT_EQ(Exchange(speed.m_pszQuery, 300), speed.m_pszReply);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CUnitSpeedTest,
    ::testing::Values(
        CSpeedCase{"LoaderTo115200", "blank-motherboard", "", std::string("h\x04", 2), "\r", 115200, "S",
                   "ZIDURUZER T2v2 ISP"},
        CSpeedCase{"LoaderDivisorTo38400", "blank-motherboard", "", std::string("h\x0e", 2), "\r", 38400, "S",
                   "ZIDURUZER T2v2 ISP"},
        CSpeedCase{"ApplicationTo115200", "current", "", "SSB7\n", "\n", 115200, "?\n", "Ziduruzer T2v v3.09\n"},
        CSpeedCase{"ApplicationTo2400", "current", "", "SSB1\n", "\n", 2400, "?\n", "Ziduruzer T2v v3.09\n"},
        CSpeedCase{"InterpreterTo115200", "current", "S3478.9\n", std::string("dB7\n\0", 5), "\n", 115200, "dP?\n",
                   "9\n"}),
    [](const auto& param) { return std::string(param.param.m_pszName); });

TEST_F(CUnitBenchTest, LoaderBackTo19200WithItsOwnDivisor)
{
    StartScenario("blank-motherboard");
    ASSERT_EQ(Exchange(std::string("h\x04", 2)), "\r");
    SetBaud(115200);
    // At 115200, code 0x1d brings this loader back to 19200.
    EXPECT_EQ(Exchange(std::string("h\x1d", 2)), "\r");
    SetBaud(19200);
    EXPECT_EQ(Exchange("S"), "ZIDURUZER T2v2 ISP");
}

TEST_F(CUnitBenchTest, LeavingTheInterpreterReturnsTheApplicationToItsSpeed)
{
    StartScenario("current");
    // The application moves to 115200, and the interpreter is then entered at that speed.
    ASSERT_EQ(Exchange("SSB7\n"), "\n");
    SetBaud(115200);
    ASSERT_EQ(Exchange("S3478.9\n"), "\n");
    ASSERT_EQ(Exchange("dx\n"), "\n");
    // After "dx", the application answers at 19200 although it ran at 115200 before the
    // interpreter.
    SetBaud(19200);
    EXPECT_EQ(Exchange("?\n"), "Ziduruzer T2v v3.09\n");
}

// The loader of a 2.xx board runs at 3.6864 MHz: its divisors are 1 and 11.
TEST_F(CUnitBenchTest, AnOlderLoaderTakesItsOwnDivisors)
{
    CUnitMemories memories = ScenarioMemories("blank-motherboard");
    const BYTE bVersion = 25;
    // Replaces the loader version in the hardware record, which the loader then reports with "V".
    memories.Put(UM_HARDWARE, UNIT_HW_LOADER_VERSION, &bVersion, 1);
    StartWith(memories);
    ASSERT_EQ(Exchange("V"), "25");
    // For this older loader, code 0x01 gives 115200.
    ASSERT_EQ(Exchange(std::string("h\x01", 2)), "\r");
    EXPECT_EQ(m_pBench->Unit().Speed(), 115200u);
}

TEST_F(CUnitBenchTest, ALoaderOlderThanTwoKnowsNoSpeedCommand)
{
    CUnitMemories memories = ScenarioMemories("blank-motherboard");
    const BYTE bVersion = 15;
    memories.Put(UM_HARDWARE, UNIT_HW_LOADER_VERSION, &bVersion, 1);
    StartWith(memories);
    EXPECT_EQ(Exchange(std::string("h\x04", 2)), "??");
    EXPECT_EQ(m_pBench->Unit().Speed(), 19200u);
}
