/*
 * Drives CSerialPort's frame send and reply-reading routines against the simulated unit of
 * CSimPortTest. m_unit answers each scripted send with a set reply and records every burst it
 * receives, with start and end times on the simulated m_clock. Each test calls one m_port routine
 * and then checks its return value and the exact writes. Where it matters, it also checks the gaps
 * between bursts, the line settings left behind, or whether the port is still open. Calls within
 * one test share the unit, so Received() and the burst list build up across calls.
 */
#include <gtest/gtest.h>

#include "SimPortFixture.h"

namespace {
using Strings = std::vector<std::string>;

const uint8_t kFrame[] = {'w', 0x00, 0x0A, 0xFF, '!'};
// Built with an explicit length because kFrame holds a zero byte. It is the exact burst SendFrame
// must write: the prefix, then the frame.
const std::string kWrappedFrame = "dwxv;" + std::string(reinterpret_cast<const char*>(kFrame), sizeof kFrame);

struct CFrameCase {
    const char* m_pszReply;  // null: the unit stays silent
    int m_nResult;
};

class CSendFrame : public CSimPortTest, public ::testing::WithParamInterface<CFrameCase> {};
}  // namespace

TEST_P(CSendFrame, AcknowledgedOnlyByALeadingNewlineWithoutARefusal)
{
    CLineSettings settings;
    m_port.m_hPort->GetLineSettings(settings);
    // Set to values SendFrame does not leave, so the final checks show that SendFrame itself sets
    // two stop bits and drops CTS flow control.
    settings.m_nStopBits = 0;
    settings.m_bOutxCtsFlow = true;
    m_port.m_hPort->SetLineSettings(settings);
    if (GetParam().m_pszReply != nullptr)
        m_unit.On(kWrappedFrame, GetParam().m_pszReply);

    EXPECT_EQ(m_port.SendFrame(kFrame, int(sizeof kFrame), 400), GetParam().m_nResult);

    EXPECT_EQ(Writes(), (Strings{"\n", kWrappedFrame}));
    auto bursts = m_unit.Bursts();
    // Equality holds only on the simulated clock; a longer pause or a second drain read changes
    // the gap.
    EXPECT_EQ(bursts[1].m_nStartNs - bursts[0].m_nEndNs, (100 + 6) * kMsNs);  // pause, empty drain read
    m_port.m_hPort->GetLineSettings(settings);
    EXPECT_EQ(settings.m_nStopBits, 2);
    EXPECT_FALSE(settings.m_bOutxCtsFlow);
}

// Success needs the reply to start with a newline. "\nxx" passes despite its tail, while "!\n",
// "E!\n" and silence all give 0.
INSTANTIATE_TEST_SUITE_P(Replies, CSendFrame,
                         ::testing::Values(CFrameCase{"!\n", 0}, CFrameCase{"\n", 1}, CFrameCase{nullptr, 0},
                                           CFrameCase{"E!\n", 0}, CFrameCase{"\nxx", 1}));

TEST_F(CSimPortTest, SendFrameFailsAtOnceOnAClosedPort)
{
    m_port.ClosePort();
    // A closed port returns 0 before anything is written, so the unit receives nothing.
    EXPECT_EQ(m_port.SendFrame(kFrame, int(sizeof kFrame), 400), 0);
    EXPECT_EQ(m_unit.Received(), "");
}

TEST_F(CSimPortTest, CheckCRSucceedsOnTheThirdSend)
{
    // The unit stays silent for the first two X sends and answers a carriage return to the third.
    m_unit.On("X", "", 0, 2).On("X", "\r");
    EXPECT_EQ(m_port.WriteAndCheckCR("X", 1), 1);
    EXPECT_EQ(Writes(), (Strings{"X", "X", "X"}));
    EXPECT_TRUE(m_port.IsPortOpen());
}

TEST_F(CSimPortTest, CheckCRClosesThePortAfterThreeSendsWithoutOne)
{
    m_unit.On("X", "?");
    EXPECT_EQ(m_port.WriteAndCheckCR("X", 1), 0);
    EXPECT_EQ(Writes(), (Strings{"X", "X", "X"}));
    EXPECT_FALSE(m_port.IsPortOpen());
}

TEST_F(CSimPortTest, WaitForCRSendsUpToFourTimes)
{
    m_unit.On("P", "", 0, 1).On("P", "junk\r", 10);
    EXPECT_EQ(m_port.WriteAndWaitForCR("P", 1, 100), 1);
    EXPECT_EQ(m_unit.Received(), "PP");
    // An unanswered command is sent four times before 0 is returned; Received() still holds the
    // two earlier P sends.
    EXPECT_EQ(m_port.WriteAndWaitForCR("e", 1, 100), 0);
    EXPECT_EQ(m_unit.Received(), "PPeeee");
}

TEST_F(CSimPortTest, ReadBytesResendsWhileTheReplyIsShort)
{
    m_unit.On("V", "3", 0, 1).On("V", "30");
    uint8_t reply[3] = {0xEE, 0xEE, 0xEE};
    // The first reply is one byte short of the two wanted, so V is sent again. The three-byte
    // buffer gets a zero after the two bytes, and the string compare relies on it.
    EXPECT_EQ(m_port.WriteAndReadBytes("V", 1, 50, reply, 2, 3), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply)), "30");
    EXPECT_EQ(Writes(), (Strings{"V", "V"}));
    EXPECT_EQ(m_port.WriteAndReadBytes("s", 1, 50, reply, 2, 3), 0);
    EXPECT_EQ(m_unit.Received(), "VVssss");
    // After a failure the buffer starts with a zero byte, so it reads as an empty string.
    EXPECT_EQ(reply[0], 0);
}

TEST_F(CSimPortTest, ReadUntilStoresWhatFitsAndKeepsReadingToTheTerminator)
{
    m_unit.On("C", "abcdef\r");
    char szReply[4];
    const uint8_t cmd[] = {'C', 16};
    // Only three characters and a terminating zero fit, but the rest is still read up to the
    // carriage return. A null buffer of size 0 is also accepted.
    EXPECT_EQ(m_port.WriteAndReadUntil(cmd, 2, '\r', 1000, szReply, int(sizeof szReply)), 1);
    EXPECT_STREQ(szReply, "abc");
    EXPECT_EQ(m_port.WriteAndReadUntil(cmd, 1, '\r', 1000, nullptr, 0), 1);
    m_unit.On("D", "no terminator");
    EXPECT_EQ(m_port.WriteAndReadUntil(reinterpret_cast<const uint8_t*>("D"), 1, '\r', 100, szReply, 4), 0);
}

TEST_F(CSimPortTest, ReplyLineEndsAtTheNewlineOrTheSize)
{
    m_unit.On("go", "VOV ISP\nrest", 30);
    m_port.WritePort("go", 2);
    char szLine[16];
    EXPECT_EQ(m_port.ReadReplyLine(1000, szLine, 15), 1);
    EXPECT_STREQ(szLine, "VOV ISP\n");
    // The size counts the characters stored, not the zero, so szLine needs one spare byte; a size
    // of 3 gives "res".
    EXPECT_EQ(m_port.ReadReplyLine(1000, szLine, 3), 1);
    EXPECT_STREQ(szLine, "res");
    uint64_t nStart = m_clock.NowMs();
    EXPECT_EQ(m_port.ReadReplyLine(75, szLine, 15), 0);
    EXPECT_STREQ(szLine, "t");
    // The full 75 ms is waited out, and the overshoot is less than one read.
    EXPECT_GE(m_clock.NowMs() - nStart, 75u);
    EXPECT_LT(m_clock.NowMs() - nStart, 82u);
}
