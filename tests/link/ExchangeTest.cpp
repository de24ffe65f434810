#include <gtest/gtest.h>

#include <memory>

#include "SimPortFixture.h"

namespace {
using Strings = std::vector<std::string>;

class CExchangeTest : public CSimPortTest {
protected:
    // Time from the end of write burst i to the start of burst i + 1.
    uint64_t GapAfter(size_t i) const
    {
        auto bursts = m_unit.Bursts();
        return bursts.at(i + 1).m_nStartNs - bursts.at(i).m_nEndNs;
    }
};

// A re-send comes 20 ms after its wake newline, plus the drain: one empty read before the
// purge (what is kept for the trace) and one after, 6 ms each.
constexpr uint64_t kWakeToResendNs = (20 + 6 + 6) * kMsNs;
}  // namespace

TEST_F(CExchangeTest, WaitTakesABareNewlineAtTheFirstAttempt)
{
    m_unit.On("P1P0\n", "\n");
    EXPECT_EQ(m_port.WriteToVOVAndWait("P1P0\n", 5, 500), 1);
    EXPECT_EQ(Writes(), Strings{"P1P0\n"});
}

TEST_F(CExchangeTest, WaitResendsThreeTimesWhenTextComesBeforeTheNewline)
{
    m_unit.On("P1P0\n", "OK\n");
    EXPECT_EQ(m_port.WriteToVOVAndWait("P1P0\n", 5, 500), 0);
    EXPECT_EQ(Writes(), (Strings{"P1P0\n", "\n", "P1P0\n", "\n", "P1P0\n", "\n", "P1P0\n"}));
    for (size_t i : {1, 3, 5})
        EXPECT_EQ(GapAfter(i), kWakeToResendNs) << i;
}

TEST_F(CExchangeTest, WaitGivesUpAfterItsTimeOutCountedFromTheWrite)
{
    EXPECT_EQ(m_port.WriteToVOVAndWait("P1P0\n", 5, 50), 0);
    auto bursts = m_unit.Bursts();
    ASSERT_EQ(bursts.size(), 7u);
    // After the command: at least the time-out, then the wake newline.
    uint64_t nWaited = bursts[1].m_nStartNs - bursts[0].m_nEndNs;
    EXPECT_GE(nWaited, 50 * kMsNs);
    EXPECT_LT(nWaited, 57 * kMsNs);  // within one empty read of the time-out
}

namespace {
struct CWaitForCase {
    const char* m_pszName;
    std::string m_strAnswer;
    int m_nReplySize;
    int m_bSkip;
    int m_nRetries;
    int m_nResult;
    std::string m_strReply;
    Strings m_astrWrites;
};

const CWaitForCase kWaitForCases[] = {
    {"ShortReplyTakesALoneNewlineAtOnce", "\n", 2, 0, 3, 1, "\n", {"?\n"}},
    // A lone newline is no answer to a longer reply: each attempt waits out the time-out,
    // and only the final result accepts it.
    {"LongerReplyWaitsOutALoneNewline", "\n", 7, 0, 2, 1, "\n", {"?\n", "\n", "?\n", "\n", "?\n"}},
    {"SkipsALeadingNewline", "\n42\n", 7, 1, 3, 1, "42\n", {"?\n"}},
    {"CutAtTheReplySize", "0123456789\n", 4, 0, 3, 1, "0123", {"?\n"}},
    {"IncompleteReplyFailsAfterTheRetries", "12", 7, 0, 1, 0, "12", {"?\n", "\n", "?\n"}},
    {"EmptyReplySizeIsComplete", "xyz\n", 0, 0, 3, 1, "", {"?\n"}},
};

class CWaitFor : public CExchangeTest, public ::testing::WithParamInterface<CWaitForCase> {};
}  // namespace

TEST_P(CWaitFor, ReplyResultAndSends)
{
    const CWaitForCase& c = GetParam();
    const UINT nTimeout = 300;
    m_unit.On("?\n", c.m_strAnswer);
    std::string strBuffer(size_t(c.m_nReplySize) + 1 + 4, '#');
    int nResult = m_port.WriteToVOVAndWaitFor("?\n", 2, nTimeout, strBuffer.data(), c.m_nReplySize, c.m_bSkip,
                                              c.m_nRetries);
    EXPECT_EQ(nResult, c.m_nResult);
    EXPECT_EQ(std::string(strBuffer.c_str()), c.m_strReply);
    EXPECT_EQ(strBuffer.substr(strBuffer.size() - 4), "####");
    EXPECT_EQ(Writes(), c.m_astrWrites);
    for (size_t i = 0; i + 1 < c.m_astrWrites.size(); i += 2)
        EXPECT_GE(GapAfter(i), nTimeout * kMsNs) << i;  // re-sent only once the time-out ran out
}

INSTANTIATE_TEST_SUITE_P(Cases, CWaitFor, ::testing::ValuesIn(kWaitForCases),
                         [](const auto& param) { return std::string(param.param.m_pszName); });

TEST_F(CExchangeTest, PassThroughWrapsTheLineWithoutItsNewline)
{
    m_unit.On("dwxv;l1;", "ok\n");
    char szReply[9];
    EXPECT_EQ(m_port.PassThroughAndWaitFor("l1\n", 3, 200, szReply, 8), 1);
    EXPECT_STREQ(szReply, "ok\n");
    m_unit.On("dwxv;l0;", "\n");
    EXPECT_EQ(m_port.PassThroughAndWait("l0\n", 3, 200), 1);
    EXPECT_EQ(Writes(), (Strings{"dwxv;l1;", "dwxv;l0;"}));
}

TEST_F(CExchangeTest, WakeAndWriteSendsANewlineThenTheCommand20msLater)
{
    DWORD nWritten = 0;
    EXPECT_EQ(m_port.WakeAndWrite("Z\n", 2, &nWritten), 1);
    EXPECT_EQ(nWritten, 2u);
    EXPECT_EQ(Writes(), (Strings{"\n", "Z\n"}));
    EXPECT_EQ(GapAfter(0), (20 + 6) * kMsNs);  // the pause and one empty read of the drain
}

TEST_F(CExchangeTest, DrainEndsAfterAboutSixMillisecondsOfSilence)
{
    m_unit.On("go", std::string(20, 'x'));
    m_port.WritePort("go", 2);
    uint64_t nStart = m_clock.NowNs();
    m_port.DrainInput(0);
    // The 20 bytes come in, the line falls silent, and one empty read ends the drain.
    EXPECT_EQ(m_clock.NowNs() - nStart, LineNs(20, 19200) + 6 * kMsNs);
    char szReply[2];
    EXPECT_EQ(m_port.ReadReplyLine(20, szReply, 1), 0);
}

TEST_F(CExchangeTest, DrainOfALineThatNeverFallsSilentEndsAfter1025Reads)
{
    CCountingDevices counting(m_devices);
    m_platform.m_pDevices = &counting;
    m_unit.On("go", std::string(5000, 'x'));
    m_port.WritePort("go", 2);
    m_port.DrainInput(1);
    EXPECT_EQ(counting.m_nOpens, 8);  // after reads 128, 256, ... 1024
    EXPECT_TRUE(m_port.IsPortOpen());
    char c = 0;
    DWORD nGot = 0;
    m_port.ReadPort(&c, 1, &nGot);
    EXPECT_EQ(nGot, 1u);  // the drain ended with bytes still coming
}

TEST_F(CExchangeTest, DrainReopensAClosedPort)
{
    m_port.ClosePort();
    m_port.DrainInput(0);
    EXPECT_TRUE(m_port.IsPortOpen());
}

TEST_F(CExchangeTest, ExchangesOnAPortThatCannotOpenFailWithoutWaiting)
{
    m_port.ClosePort();
    m_port.m_strPortName = "\\\\.\\COM8";
    char szReply[8];
    EXPECT_EQ(m_port.WriteToVOVAndWait("P1P0\n", 5, 60000), 0);
    EXPECT_EQ(m_port.WriteToVOVAndWaitFor("?\n", 2, 60000, szReply, 7, 0, 3), 0);
    EXPECT_EQ(m_port.ReadReplyLine(60000, szReply, 7), 0);
    EXPECT_LT(m_clock.NowMs(), 1000u);
}
