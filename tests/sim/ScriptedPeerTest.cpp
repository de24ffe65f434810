/*
 * Checks how the scripted peer matches the installer's bytes and logs them as bursts, on the
 * fixture's simulated line and virtual clock.
 */
#include "SimLineFixture.h"

TEST_F(CSimLineTest, RulesMatchTheEndOfWhatCameSinceTheLastMatch)
{
    // The empty-reply rule takes the first two "V"s, so only the third reaches the rule that
    // answers "\r".
    m_unit.On("V", "", 0, 2).On("V", "\r").On("P1P0\n", "\n");
    Write("V");
    Write("V");
    Write("V");
    EXPECT_EQ(Read(4), "\r");  // only the third "V" is answered
    Write("noise P1P0\n");
    EXPECT_EQ(Read(1), "\n");
    Write("left over");
    // Bytes no rule consumed, "noise " before the match and "left over" after it, are kept
    // together in Unmatched.
    EXPECT_EQ(m_unit.Unmatched(), "noise left over");
}

TEST_F(CSimLineTest, PredicateRulesSeeEverythingSinceTheLastMatch)
{
    m_unit.OnWhen([](const std::string& str) { return str.size() == 4; }, "4!", 2);
    Write("abcdefgh");
    // The sleep gives both 4-byte matches time to be answered before the read; each match restarts
    // what the predicate sees.
    m_clock.Sleep(10);
    EXPECT_EQ(Read(4), "4!4!");
    EXPECT_EQ(m_unit.Unmatched(), "");
}

TEST_F(CSimLineTest, AnswerComesAfterItsDelayAtTheInstallersSpeed)
{
    SetBaud(115200);
    m_unit.On("?", "ok", 3);
    Write("?");
    uint64_t nAsked = m_clock.NowNs();
    EXPECT_EQ(Read(2), "ok");
    // Expected time is the 3 ms delay plus two reply bytes: 2 * 11e9 / 115200 = 190972 ns.
    EXPECT_EQ(m_clock.NowNs() - nAsked, 3 * SIM_NS_PER_MS + LineNs(2, 115200));
}

TEST_F(CSimLineTest, BurstsSplitTheLogIntoWrites)
{
    Write("\n");
    m_clock.Sleep(20);
    Write("P1P0");
    Write("\n");  // straight after: same burst on the line
    auto bursts = m_unit.Bursts();
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[0].m_strBytes, "\n");
    EXPECT_EQ(bursts[1].m_strBytes, "P1P0\n");
    // The gap runs from the end of the first burst's last byte to the start of the second, which
    // is exactly the 20 ms sleep.
    EXPECT_EQ(bursts[1].m_nStartNs - bursts[0].m_nEndNs, 20 * SIM_NS_PER_MS);
    EXPECT_EQ(bursts[1].m_dwBaud, 19200u);
}
