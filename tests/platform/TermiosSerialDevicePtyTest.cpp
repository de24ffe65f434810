/*
 * Drives CTermiosSerialDevice through the slave side of a pseudo-terminal while the master plays
 * the unit. It checks speed and line settings readback, exclusive open, reads timed by
 * CCommTimeouts, purging, raw bytes in both directions, a write timeout on a stuck line, and
 * hang-up. TimedRead measures each read with a steady clock, so the timeout cases can bound how
 * long a read took.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "link/SerialPort.h"
#include "platform/LineSettingsMatchers.h"
#include "platform/PseudoTerminal.h"
#include "platform/TermiosSerialDevice.h"

namespace {
// As the case table below shows, the second and third fields are the read multiplier and constant.
// The normal set therefore waits at least 1 × 1 + 5 = 6 ms for one byte that never comes.
constexpr CCommTimeouts kNormalSet{1, 1, 5, 1, 5};
constexpr CCommTimeouts kNoWaitSet{MAXDWORD_TIMEOUT, 0, 0, 0, 0};
constexpr CCommTimeouts kWaitForFirstByte{0, 0, 2000, 0, 0};

// Each test gets a new pty and a newly opened device. The SetUp asserts end the test if either is
// missing.
class TermiosSerialDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.IsOpen());
        m_pDevice = CTermiosSerialDevice::Open(m_pty.m_strSlavePath);
        ASSERT_NE(m_pDevice, nullptr);
    }

    // Reads up to nBytes; returns the bytes and sets m_nElapsedMs.
    std::string TimedRead(DWORD nBytes)
    {
        std::vector<char> buffer(nBytes);
        DWORD nRead = 0;
        auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(m_pDevice->Read(buffer.data(), nBytes, &nRead));
        m_nElapsedMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Only the nRead bytes actually read are returned, not the whole buffer.
        return std::string(buffer.data(), nRead);
    }

    CPseudoTerminal m_pty;
    std::unique_ptr<CTermiosSerialDevice> m_pDevice;
    double m_nElapsedMs = 0;
};

}  // namespace

// Every installer speed must have a termios entry; otherwise SetLineSettings could not reach that
// speed.
TEST(TermiosSpeedTable, HoldsEveryInstallerSpeed)
{
    for (DWORD dwBaud : g_adwSpeedTable) {
        auto pEnd = g_aTermiosSpeeds + g_nTermiosSpeedCount;
        EXPECT_NE(std::find_if(g_aTermiosSpeeds, pEnd, [&](auto& s) { return s.m_dwBaud == dwBaud; }), pEnd)
            << dwBaud;
    }
}

// B0 comes first, so this also shows that a real speed after the hang-up restores the line.
TEST_F(TermiosSerialDevice, EveryTableSpeedWith8N2ReadsBack)
{
    for (int i = 0; i < g_nTermiosSpeedCount; ++i) {
        CLineSettings wanted = Format(g_aTermiosSpeeds[i].m_dwBaud, 8, 0, 2);
        ASSERT_TRUE(m_pDevice->SetLineSettings(wanted)) << wanted.m_dwBaudRate;
        // Seeded with 1s, so an unfilled field cannot match by chance.
        CLineSettings actual = Format(1, 1, 1, 1);
        ASSERT_TRUE(m_pDevice->GetLineSettings(actual));
        SCOPED_TRACE(wanted.m_dwBaudRate);
        ExpectSameSettings(wanted, actual);
    }
}

// After a known setting, each rejected one must fail, and the readback must still show 57600 with
// byte size 8, parity 0 and stop bits 2.
TEST_F(TermiosSerialDevice, UnsupportedSettingsFailAndChangeNothing)
{
    const CLineSettings known = Format(57600, 8, 0, 2);
    ASSERT_TRUE(m_pDevice->SetLineSettings(known));
    const CLineSettings rejected[] = {
        Format(14400, 8, 0, 2), Format(19200, 9, 0, 2), Format(19200, 4, 0, 2),
        Format(19200, 8, 3, 2), Format(19200, 8, 0, 1),  // mark parity, 1.5 stop bits
    };
    for (const CLineSettings& settings : rejected)
        EXPECT_FALSE(m_pDevice->SetLineSettings(settings));
    CLineSettings actual;
    ASSERT_TRUE(m_pDevice->GetLineSettings(actual));
    ExpectSameSettings(known, actual);
}

// A second open of the same path fails while the first device is open, and succeeds once it is
// closed.
TEST_F(TermiosSerialDevice, OpenPortIsBusyUntilClosed)
{
    EXPECT_EQ(CTermiosSerialDevice::Open(m_pty.m_strSlavePath), nullptr);
    m_pDevice.reset();
    EXPECT_NE(CTermiosSerialDevice::Open(m_pty.m_strSlavePath), nullptr);
}

// An empty path, a missing file, /dev/null and a directory must all fail to open.
TEST(TermiosSerialDeviceOpen, FailsOnWhatIsNoSerialPort)
{
    for (const char* pszPath : {"", "/nonexistent/ttyUSB0", "/dev/null", "/tmp"})
        EXPECT_EQ(CTermiosSerialDevice::Open(pszPath), nullptr) << pszPath;
}

// Worked example for the second case: 10 ms × 4 bytes + 20 ms = 60 ms at least. For the interval
// case, the read of 100 ends about 30 ms after "xy", long before the 2000 ms total.
TEST_F(TermiosSerialDevice, ReadsUnderTheCommTimeouts)
{
    struct {
        const char* m_pszName;
        CCommTimeouts m_timeouts;
        DWORD m_nToRead;
        const char* m_pszSent;
        double m_nMinMs, m_nMaxMs;
    } const cases[] = {
        {"normal set, nothing sent", kNormalSet, 1, "", 5, 200},
        {"total = multiplier * bytes + constant", {0, 10, 20, 0, 0}, 4, "", 60, 500},
        {"returns once every byte is there", kWaitForFirstByte, 3, "abc", 0, 1000},
        {"interval ends the read after a burst", {30, 0, 2000, 0, 0}, 100, "xy", 30, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        ASSERT_TRUE(m_pDevice->SetTimeouts(c.m_timeouts));
        // An empty string writes nothing and still counts as sent.
        ASSERT_TRUE(m_pty.Send(c.m_pszSent));
        EXPECT_EQ(TimedRead(c.m_nToRead), c.m_pszSent);
        EXPECT_GE(m_nElapsedMs, c.m_nMinMs);
        EXPECT_LT(m_nElapsedMs, c.m_nMaxMs);
    }
}

TEST_F(TermiosSerialDevice, NoWaitReadReturnsAtOnceWithWhatIsBuffered)
{
    ASSERT_TRUE(m_pDevice->SetTimeouts(kWaitForFirstByte));
    ASSERT_TRUE(m_pty.Send("hello"));
    ASSERT_EQ(TimedRead(1), "h");  // one write on the master arrives as one piece
    ASSERT_TRUE(m_pDevice->SetTimeouts(kNoWaitSet));
    // The no-wait set returns the four buffered bytes at once.
    EXPECT_EQ(TimedRead(100), "ello");
    // The least of several: the normal set would take at least 6 ms every time.
    double nFastestMs = 1e9;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(TimedRead(1), "");
        nFastestMs = std::min(nFastestMs, m_nElapsedMs);
    }
    // Timing varies, so the fastest of five empty reads is compared against 3 ms.
    EXPECT_LT(nFastestMs, 3);
}

TEST_F(TermiosSerialDevice, PurgeDropsPendingInput)
{
    ASSERT_TRUE(m_pDevice->SetTimeouts(kWaitForFirstByte));
    ASSERT_TRUE(m_pty.Send("abc"));
    ASSERT_EQ(TimedRead(1), "a");
    // With true as the second argument, the unread "bc" is dropped, so the next read times out
    // empty.
    ASSERT_TRUE(m_pDevice->Purge(false, true));
    ASSERT_TRUE(m_pDevice->SetTimeouts(kNormalSet));
    EXPECT_EQ(TimedRead(2), "");
}

TEST_F(TermiosSerialDevice, WrittenBytesReachTheFarEnd)
{
    ASSERT_TRUE(m_pDevice->SetTimeouts(kNormalSet));
    const std::string strSent("\x00\x11\x13\r\n\xff", 6);  // raw: no translation, no flow control
    DWORD nWritten = 0;
    ASSERT_TRUE(m_pDevice->Write(strSent.data(), DWORD(strSent.size()), &nWritten));
    EXPECT_EQ(nWritten, strSent.size());
    // Flush pushes the bytes out before the master reads them.
    EXPECT_TRUE(m_pDevice->Flush());
    EXPECT_EQ(m_pty.Receive(strSent.size(), 1000), strSent);
}

TEST_F(TermiosSerialDevice, ReceivedBytesArriveUntranslated)
{
    ASSERT_TRUE(m_pDevice->SetTimeouts(kWaitForFirstByte));
    const std::string strSent("\x03\x11\x13\r\n\x7f\xff", 7);
    ASSERT_TRUE(m_pty.Send(strSent));
    EXPECT_EQ(TimedRead(DWORD(strSent.size())), strSent);
}

TEST_F(TermiosSerialDevice, WriteStopsAtItsTimeoutWhenTheLineIsStuck)
{
    // Only a 50 ms total write timeout is set, and 1 MiB fills the pty buffer, so the write must
    // stop partway.
    ASSERT_TRUE(m_pDevice->SetTimeouts({0, 0, 0, 0, 50}));
    std::vector<char> block(1 << 20, 'x');  // far more than the pty holds; nobody reads it
    DWORD nWritten = 0;
    auto start = std::chrono::steady_clock::now();
    // A partial write still succeeds; the count shows that some bytes went out but not all.
    ASSERT_TRUE(m_pDevice->Write(block.data(), DWORD(block.size()), &nWritten));
    double nElapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(nWritten, 0u);
    EXPECT_LT(nWritten, block.size());
    EXPECT_GE(nElapsedMs, 50);
    EXPECT_LT(nElapsedMs, 2000);
}

TEST_F(TermiosSerialDevice, ReadFailsWhenTheFarEndHangsUp)
{
    // The read would wait up to 500 ms. With the master closed it must fail instead, with nothing
    // read.
    ASSERT_TRUE(m_pDevice->SetTimeouts({0, 0, 500, 0, 0}));
    m_pty.CloseMaster();
    char c = 0;
    DWORD nRead = 0;
    EXPECT_FALSE(m_pDevice->Read(&c, 1, &nRead));
    EXPECT_EQ(nRead, 0u);
}
