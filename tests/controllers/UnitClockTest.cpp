// The unit's clock set from the computer's local time: weekday first, then the time of day
// in the form the unit's "STF?" reply asks for.
#include "ControllerFixture.h"

namespace {
struct CClockCase {
    const char* m_pszFormatReply;
    DWORD m_nMinutesOn;  // after Thursday 1 January 2026, 12:00, where the virtual clock starts
    const char* m_pszDay;
    const char* m_pszTime;
};

class UnitClockTest : public CScriptedUnitTest, public ::testing::WithParamInterface<CClockCase> {};

const CClockCase g_aClockCases[] = {
    {"STF1\n", 125, "STD5\n", "STC14:05\n"},
    {"STF0\n", 125, "STD5\n", "STC02:05PM\n"},
    {"STFx\n", 1265, "STD6\n", "STC09:05AM\n"},
    {"STF1\n", 1265, "STD6\n", "STC09:05\n"},
    {"STF1\n", 3 * 1440 + 720 - 1, "STD1\n", "STC23:59\n"},
};
}  // namespace

TEST_P(UnitClockTest, WeekdayThenTheTimeInTheUnitsForm)
{
    const CClockCase& c = GetParam();
    m_clock.Sleep(c.m_nMinutesOn * 60000);
    m_unit.On("STF?\n", c.m_pszFormatReply, 5);
    m_unit.On(c.m_pszDay, "\n", 5);
    m_unit.On(c.m_pszTime, "\n", 5);
    EXPECT_EQ(m_port.SetClock(), 1);
    const std::string strSent = Received();
    ASSERT_NE(strSent.find(c.m_pszDay), std::string::npos) << strSent;
    EXPECT_LT(strSent.find(c.m_pszDay), strSent.find(c.m_pszTime)) << strSent;
}

INSTANTIATE_TEST_SUITE_P(Formats, UnitClockTest, ::testing::ValuesIn(g_aClockCases));

class UnitClockFailureTest : public CScriptedUnitTest {};

TEST_F(UnitClockFailureTest, ARefusedWeekdayStopsTheStep)
{
    m_unit.On("STF?\n", "STF1\n", 5);
    m_unit.On("STD5\n", "Unknown command\n", 5);
    EXPECT_EQ(m_port.SetClock(), 0);
    EXPECT_EQ(Received().find("STC"), std::string::npos);
}

TEST_F(UnitClockFailureTest, AFormatReplyWithoutSTFSetsNothing)
{
    m_unit.On("STF?\n", "ABCD\n", 5);
    EXPECT_EQ(m_port.SetClock(), 0);
    EXPECT_EQ(Received().find("STD"), std::string::npos);
}
