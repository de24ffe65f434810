// The unit served on a pty in real time, talked to through the installer's termios device:
// bytes and the installer's speed reach the unit, its replies come back at its own speed,
// and a wrong speed, a dropped line or a closed port lose what a real line would.
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "PtyPortFixture.h"
#include "sim/PtyUnitLine.h"
#include "sim/Unit.h"
#include "sim/UnitScenarios.h"

namespace {
class CPtyUnitLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string strError;
        m_pLine = CPtyUnitLine::Open(&strError);
        ASSERT_TRUE(m_pLine) << strError;
        m_nStopFd = ::eventfd(0, EFD_CLOEXEC);
        ASSERT_GE(m_nStopFd, 0);
        m_pCable = std::make_unique<CSimLineLink>(m_pLine->Line());
        m_pUnit = std::make_unique<CUnit>(m_pLine->Scheduler(), *m_pCable,
                                          BuildScenarioMemories(*FindUnitScenario("current")));
        m_pLine->Line().Connect(m_pUnit.get());
        m_pUnit->SwitchOn();
        m_driver = std::thread([this] {
            while ((m_eEnd = m_pLine->Serve(1000, m_nStopFd)) == CPtyUnitLine::PS_TIME_UP) {
            }
        });
        ASSERT_TRUE(m_port.Open(m_pLine->SlavePath()));
    }

    void TearDown() override
    {
        StopDriver();
        if (m_nStopFd >= 0)
            ::close(m_nStopFd);
    }

    // After this the unit may be looked at from the test's thread.
    void StopDriver()
    {
        if (!m_driver.joinable())
            return;
        const uint64_t nOne = 1;
        ASSERT_EQ(::write(m_nStopFd, &nOne, sizeof nOne), ssize_t(sizeof nOne));
        m_driver.join();
        EXPECT_EQ(m_eEnd, CPtyUnitLine::PS_STOPPED) << m_pLine->Error();
    }

    std::string Transcript()
    {
        StopDriver();
        return m_pUnit->Transcript().Text();
    }

    std::unique_ptr<CPtyUnitLine> m_pLine;
    std::unique_ptr<CSimLineLink> m_pCable;
    std::unique_ptr<CUnit> m_pUnit;
    int m_nStopFd = -1;
    std::thread m_driver;
    CPtyUnitLine::EServe m_eEnd = CPtyUnitLine::PS_FAILED;
    CPtyPort m_port;
};

// How often a line's text occurs in the transcript.
int TranscriptLines(const std::string& strTranscript, const std::string& strLine)
{
    int nCount = 0;
    for (size_t n = strTranscript.find(strLine); n != std::string::npos; n = strTranscript.find(strLine, n + 1))
        ++nCount;
    return nCount;
}
}  // namespace

TEST_F(CPtyUnitLineTest, TheQueryReachesTheUnitAtTheInstallersSpeedAndTheBannerComesBack)
{
    EXPECT_EQ(m_port.Exchange("?\n", "\n"), kBanner309);
    const std::string strTranscript = Transcript();
    EXPECT_EQ(TranscriptLines(strTranscript, " > 19200 3f0a\n"), 1) << strTranscript;
    EXPECT_EQ(TranscriptLines(strTranscript, " < 19200 " + TranscriptHex(kBanner309)), 1) << strTranscript;
}

// At 1200 bit/s the query and the 20-byte banner take 22 byte times of 9.2 ms each: a driver
// that let the reply through at once would be done in a tenth of that.
TEST_F(CPtyUnitLineTest, RepliesComeAtTheUnitsSpeed)
{
    ASSERT_EQ(m_port.Exchange("SSB0\n", "\n"), "\n");
    m_port.SetBaud(1200);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_port.Exchange("?\n", "\n"), kBanner309);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(22 * 11 * 1000 / 1200 * 95 / 100));
    EXPECT_EQ(TranscriptLines(Transcript(), " < 1200 " + TranscriptHex(kBanner309)), 1);
}

TEST_F(CPtyUnitLineTest, AWrongSpeedGarblesBothWaysAndTheRightOneRecovers)
{
    for (DWORD dwBaud : {9600u, 38400u, 115200u}) {
        m_port.SetBaud(dwBaud);
        const std::string strReply = m_port.Exchange("?\n", "\n", 400);
        EXPECT_EQ(strReply.find("Ziduruzer"), std::string::npos) << dwBaud;
    }
    m_port.SetBaud(19200);
    std::string strReply;  // the first tries may meet the end of the garbled exchanges
    for (int nTry = 0; nTry < 5 && strReply != kBanner309; ++nTry)
        strReply = m_port.Exchange("\n?\n", "\n");
    EXPECT_EQ(strReply, kBanner309);
}

TEST_F(CPtyUnitLineTest, ALineDroppedToZeroCarriesNothing)
{
    m_port.SetBaud(0);
    m_port.Write("?\n");
    EXPECT_EQ(m_port.Collect(300), "");
    m_port.SetBaud(19200);
    EXPECT_EQ(m_port.Exchange("?\n", "\n"), kBanner309);
    const std::string strTranscript = Transcript();
    EXPECT_EQ(TranscriptLines(strTranscript, " > "), 1) << strTranscript;
}

// The installer closes and reopens its port many times in a run; an answer that comes while
// it is closed is lost, not left for the next open to read.
TEST_F(CPtyUnitLineTest, AnAnswerToAClosedPortIsLostAndTheReopenedPortWorks)
{
    for (int i = 0; i < 3; ++i) {
        m_port.Write("?\n");
        m_port.Close();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the answer comes and goes meanwhile
        ASSERT_TRUE(m_port.Open(m_pLine->SlavePath()));
        EXPECT_EQ(m_port.Collect(200), "") << i;
    }
    EXPECT_EQ(m_port.Exchange("?\n", "\n"), kBanner309);
    EXPECT_EQ(TranscriptLines(Transcript(), " < 19200 " + TranscriptHex(kBanner309)), 4);
}
