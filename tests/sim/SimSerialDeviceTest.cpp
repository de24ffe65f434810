/*
 * Checks the simulated serial device against the timing rules the installer depends on: read
 * time-outs case by case, 11-bit byte times, speed changes the peer sees, back-to-back replies,
 * purge, flush, settings kept across a reopen, one open per port, and identical results on
 * repeated runs. Everything runs on the fixture's virtual clock, so times are compared exactly
 * rather than within a tolerance.
 */
#include "SimLineFixture.h"

#include <cctype>
#include <vector>

namespace {
constexpr uint64_t kMs = SIM_NS_PER_MS;
// 572916 ns, one byte at the fixture's default speed.
constexpr uint64_t kByte19200 = LineNs(1, 19200);

struct CReadCase {
    const char* m_pszName;
    CCommTimeouts m_timeouts;
    DWORD m_nToRead;
    uint64_t m_nReplyDelayMs;  // the unit answers "abc" this long after the "?" has arrived
    std::string m_strExpected;
    uint64_t m_nReturnNs;  // when the read returns, counted from the end of the write
};

// The "?" has left at one byte time; the answer's bytes arrive 1, 2, 3 byte times after delay.
const std::vector<CReadCase> kReadCases = {
    {"normal set, nothing arrives: 1 + 5 ms", kNormalReads, 1, 100, "", 6 * kMs},
    {"normal set, reply complete", kNormalReads, 3, 0, "abc", LineNs(3, 19200)},
    {"normal set, interval ends a short reply", kNormalReads, 10, 0, "abc", LineNs(3, 19200) + kMs},
    {"total time-out cuts the reply", {0, 1, 1}, 2, 2, "a", 3 * kMs},
    {"no-wait set, a poll finding nothing costs 1 ms", kNoWaitReads, 3, 10, "", kMs},
    {"no total limit waits for every byte", {0, 0, 0}, 3, 40, "abc", 40 * kMs + LineNs(3, 19200)},
};

// Combines the line fixture with parameters, so each table row gets a fresh clock, line and peer.
class CReadTimeouts : public CSimLineTest, public ::testing::WithParamInterface<CReadCase> {};

TEST_P(CReadTimeouts, ReturnWhenTheWin32RulesSay)
{
    const CReadCase& c = GetParam();
    // The rule is in place before the write, so the delay counts from the moment the "?" arrives.
    m_unit.On("?", "abc", DWORD(c.m_nReplyDelayMs));
    m_pDevice->SetTimeouts(c.m_timeouts);
    Write("?");
    // Write returns only after the "?" has left, one byte time in, so the row's times start here.
    uint64_t nWritten = m_clock.NowNs();
    EXPECT_EQ(Read(c.m_nToRead), c.m_strExpected);
    // For example, "reply complete": delay 0, so three bytes take LineNs(3, 19200) = 1718750 ns
    // after the write returned.
    EXPECT_EQ(m_clock.NowNs() - nWritten, c.m_nReturnNs);
}

std::string CaseName(const ::testing::TestParamInfo<CReadCase>& info)
{
    std::string str;
    for (const char* p = info.param.m_pszName; *p != '\0'; ++p)
        str += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return str;
}

INSTANTIATE_TEST_SUITE_P(Cases, CReadTimeouts, ::testing::ValuesIn(kReadCases), CaseName);
}  // namespace

TEST_F(CSimLineTest, NoWaitReadWithNothingComingLetsTimePassInSmallSteps)
{
    m_pDevice->SetTimeouts(kNoWaitReads);
    // A polling loop reaches a reply that comes later, and takes it the moment it is there.
    m_unit.On("?", "x", 10);
    Write("?");
    std::string strGot;
    // An empty result means this poll found nothing; the loop ends only because each empty poll
    // advances the clock.
    while (strGot.empty())
        strGot = Read(1);
    EXPECT_EQ(strGot, "x");
    // The "?" left at one byte time, the answer began 10 ms later and took one more byte time, and
    // the poll took it with no time beyond that.
    EXPECT_EQ(m_clock.NowNs(), kByte19200 + 10 * kMs + kByte19200);
}

TEST_F(CSimLineTest, WaitWithNoLimitAndNothingComingReturnsInsteadOfHanging)
{
    m_pDevice->SetTimeouts(CCommTimeouts{0, 0, 0, 0, 0});
    EXPECT_EQ(Read(4), "");
    // All-zero time-outs with no input would otherwise wait forever; here the read returns empty
    // and the clock stays at 0.
    EXPECT_EQ(m_clock.NowNs(), 0u);
}

TEST_F(CSimLineTest, BytesTakeElevenBitTimesWithoutDrift)
{
    for (DWORD dwBaud : {19200u, 115200u}) {
        SetBaud(dwBaud);
        uint64_t nStart = m_clock.NowNs();
        // The log keeps bytes from earlier speeds, so this speed's entries start at nFirst.
        size_t nFirst = m_unit.Log().size();
        Write(std::string(1000, 'u'));
        EXPECT_EQ(m_clock.NowNs() - nStart, LineNs(1000, dwBaud)) << dwBaud;
        EXPECT_EQ(m_unit.Log()[nFirst].m_nTimeNs - nStart, LineNs(1, dwBaud)) << dwBaud;
        // Byte k must arrive exactly LineNs(k) after the start; per-byte rounding would drift by
        // up to 1000 ns over 1000 bytes and fail these checks.
        EXPECT_EQ(m_unit.Log()[nFirst + 499].m_nTimeNs - nStart, LineNs(500, dwBaud)) << dwBaud;
        EXPECT_EQ(m_unit.Log().back().m_nTimeNs - nStart, LineNs(1000, dwBaud)) << dwBaud;
        EXPECT_EQ(m_unit.Log().back().m_dwBaud, dwBaud);
    }
}

TEST_F(CSimLineTest, PeerLearnsTheInstallersSpeed)
{
    struct CSpeedPeer : CSimPeer {
        void OnByte(BYTE, DWORD dwBaud) override { m_bytesAt.push_back(dwBaud); }
        void OnInstallerBaud(DWORD dwBaud) override { m_changes.push_back(dwBaud); }
        std::vector<DWORD> m_bytesAt;
        std::vector<DWORD> m_changes;
    } peer;
    m_line.Connect(&peer);
    Write("a");
    SetBaud(115200);
    SetBaud(115200);  // not a change
    Write("b");
    SetBaud(9600);
    Write("c");
    // Disconnected before peer goes out of scope, so the fixture's line holds no pointer to it.
    m_line.Connect(nullptr);
    EXPECT_EQ(peer.m_changes, (std::vector<DWORD>{115200, 9600}));
    // "a" went at the 19200 default, and the repeated 115200 was not reported as a change.
    EXPECT_EQ(peer.m_bytesAt, (std::vector<DWORD>{19200, 115200, 9600}));
}

TEST_F(CSimLineTest, UnitBurstsFollowEachOtherOnItsLine)
{
    // Each "x" is answered at once, but the second answer must wait for the first to leave.
    m_unit.On("x", "ABC");
    Write("xx");
    std::string strGot = Read(1);  // the "A" came in while the second "x" was being sent
    for (uint64_t i = 2; i <= 6; ++i) {
        strGot += Read(1);
        // The first "A" arrives at two byte times, so byte i arrives at kByte19200 + LineNs(i).
        // The second "ABC" starts at byte 4, right after the first ends, even though its "x" came
        // earlier.
        EXPECT_EQ(m_clock.NowNs(), kByte19200 + LineNs(i, 19200)) << i;
    }
    EXPECT_EQ(strGot, "ABCABC");
}

TEST_F(CSimLineTest, SleepOnTheClockLetsTheReplyArrive)
{
    m_unit.On("?", "done\n", 30);
    Write("?");
    m_clock.Sleep(50);
    m_pDevice->SetTimeouts(kNoWaitReads);
    uint64_t nBefore = m_clock.NowNs();
    EXPECT_EQ(Read(16), "done\n");
    // The sleep alone brought the reply in, so a no-wait read takes all of it without advancing
    // the clock.
    EXPECT_EQ(m_clock.NowNs(), nBefore);
}

TEST_F(CSimLineTest, PurgeDropsWhatHasArrivedButNotWhatIsStillComing)
{
    m_unit.On("?", "0123456789");
    Write("?");
    m_clock.Sleep(2);  // about three of the ten bytes are in
    m_pDevice->Purge(true, true);
    std::string strRest = Read(10);
    EXPECT_FALSE(strRest.empty());
    EXPECT_LT(strRest.size(), 10u);
    // What survives must be a tail of the reply: the purge dropped the bytes already in, never
    // bytes from the middle.
    EXPECT_EQ(strRest, std::string("0123456789").substr(10 - strRest.size()));
}

TEST_F(CSimLineTest, FlushReturnsAtOnceWhenEverythingHasLeft)
{
    Write("abc");
    uint64_t nAfterWrite = m_clock.NowNs();
    EXPECT_TRUE(m_pDevice->Flush());
    // Write already advanced the clock past the last byte, so Flush finds nothing pending and
    // takes no time.
    EXPECT_EQ(m_clock.NowNs(), nAfterWrite);
    EXPECT_EQ(m_unit.Received(), "abc");
}

TEST_F(CSimLineTest, LineSettingsOutliveTheOpenDevice)
{
    CLineSettings settings;
    m_pDevice->GetLineSettings(settings);
    settings.m_dwBaudRate = 57600;
    settings.m_bOutxCtsFlow = true;
    m_pDevice->SetLineSettings(settings);
    m_pDevice.reset();
    m_pDevice = m_devices.Open(kUnitPort);
    ASSERT_TRUE(m_pDevice);
    CLineSettings reopened;
    m_pDevice->GetLineSettings(reopened);
    EXPECT_EQ(reopened.m_dwBaudRate, 57600u);
    // The speed and flow setting come back on the new device, so the provider keeps them for the
    // port.
    EXPECT_TRUE(reopened.m_bOutxCtsFlow);
}

TEST_F(CSimLineTest, PortsOpenOnlyWhereALineIsAndOnlyOnce)
{
    EXPECT_FALSE(m_devices.Open("\\\\.\\COM1"));
    EXPECT_FALSE(m_devices.Open(kUnitPort));  // busy: the fixture holds it
    m_pDevice.reset();
    // COM1 has no line connected, and COM3 opens again only once the fixture's device is released.
    EXPECT_TRUE(m_devices.Open(kUnitPort));
}

TEST_F(CSimLineTest, InputArrivingWhileClosedIsLost)
{
    m_unit.On("?", "late", 5);
    Write("?");
    m_pDevice.reset();
    m_clock.Sleep(20);
    m_pDevice = m_devices.Open(kUnitPort);
    m_pDevice->SetTimeouts(kNormalReads);
    // The answer fell due 5 ms in, while the device was closed, so after the reopen a normal read
    // finds nothing.
    EXPECT_EQ(Read(4), "");
}

TEST(CSimLine, SameInputsGiveSameBytesAndTimes)
{
    // Every object is built afresh on each call, so the two runs share no state.
    auto run = [] {
        CVirtualClock clock;
        CSimScheduler scheduler;
        CSimLine line(scheduler);
        CScriptedPeer unit(line);
        unit.On("P1P0\n", "\n", 3).On("V", "30", 1).On("\n", "?\n");
        CSimSerialDeviceProvider devices(clock);
        devices.Connect(kUnitPort, line);
        auto pDevice = devices.Open(kUnitPort);
        pDevice->SetTimeouts(kNormalReads);
        std::string strHeard;
        for (const char* psz : {"\n", "P1P0\n", "V", "V"}) {
            DWORD n = 0;
            pDevice->Write(psz, DWORD(std::string(psz).size()), &n);
            char buffer[8];
            pDevice->Read(buffer, sizeof buffer, &n);
            strHeard.append(buffer, n);
            // Replies and the clock after each read go into one string, and the peer's arrival
            // times are added after the loop, so equal strings mean equal bytes and equal times.
            strHeard += '@' + std::to_string(clock.NowNs()) + ';';
        }
        for (const auto& arrival : unit.Log())
            strHeard += std::to_string(arrival.m_nTimeNs) + ',';
        return strHeard;
    };
    std::string strFirst = run();
    // The "\n" rule's answer must be present, so the comparison covers reply bytes, not only
    // times.
    EXPECT_NE(strFirst.find("?\n@"), std::string::npos);
    EXPECT_EQ(run(), strFirst);
}
