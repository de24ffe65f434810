/*
 * Tests CSerialPort against a real pseudo-terminal. The fixture maps COM1 to the pty's slave path
 * through a termios device provider, and the test keeps the pty's far end so it can send bytes
 * into the port or read what the port wrote. Each test opens the port with ReopenPort, because
 * m_hPort exists only after a successful open. The helpers then read the line settings and
 * timeouts back from the device, so the checks see what ConfigurePort, ReopenPort and
 * SetPortTimeouts left on the driver rather than what CSerialPort stored.
 */
#include <gtest/gtest.h>

#include "link/SerialPort.h"
#include "platform/PseudoTerminal.h"
#include "platform/TermiosSerialDevice.h"

namespace {
// Device-namespace spelling that the port name must carry; the port map below gives the pty only
// to COM1.
const std::string kCom1 = "\\\\.\\COM1";

// COM1 is a pty whose far end the test holds; COM2 .. COM8 have no device.
class SerialPortOnPty : public ::testing::Test {
protected:
    // The port name is only stored here, and the port stays closed until a test calls ReopenPort.
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.IsOpen());
        m_port.m_strPortName = kCom1;
    }

    // Callable only after a successful ReopenPort, since m_hPort is dereferenced without a check.
    CLineSettings DeviceSettings()
    {
        CLineSettings settings;
        // EXPECT rather than ASSERT lets the helper return a value. On failure, default settings
        // come back and the caller's comparisons fail as well.
        EXPECT_TRUE(m_port.m_hPort->GetLineSettings(settings));
        return settings;
    }

    CCommTimeouts DeviceTimeouts()
    {
        CCommTimeouts timeouts;
        EXPECT_TRUE(m_port.m_hPort->GetTimeouts(timeouts));
        return timeouts;
    }

    CPseudoTerminal m_pty;
    // Each member takes an earlier one by reference, so declaration order is construction order:
    // m_pty must exist before its slave path is read here.
    CTermiosDeviceProvider m_devices{CPortMap({m_pty.m_strSlavePath})};
    CSystemClock m_clock;
    CPlatform m_platform{m_devices, m_clock};
    CSerialPort m_port{m_platform};
    std::string m_strStatus;
};

// Device timeouts after a plain ReopenPort; kNoWaitSet is what SetPortTimeouts writes while
// m_bNoWaitReads is set.
constexpr CCommTimeouts kNormalSet{1, 1, 5, 1, 5};
constexpr CCommTimeouts kNoWaitSet{MAXDWORD_TIMEOUT, 0, 0, 0, 0};

// Two sets are equal only when all five fields match.
bool operator==(const CCommTimeouts& a, const CCommTimeouts& b)
{
    return a.m_dwReadIntervalTimeout == b.m_dwReadIntervalTimeout &&
           a.m_dwReadTotalTimeoutMultiplier == b.m_dwReadTotalTimeoutMultiplier &&
           a.m_dwReadTotalTimeoutConstant == b.m_dwReadTotalTimeoutConstant &&
           a.m_dwWriteTotalTimeoutMultiplier == b.m_dwWriteTotalTimeoutMultiplier &&
           a.m_dwWriteTotalTimeoutConstant == b.m_dwWriteTotalTimeoutConstant;
}
}  // namespace

// Index to baud, traced: 7 gives 115200, 1 gives 1200, 0 gives 19200. Every index gives the
// stop-bit value 2.
TEST_F(SerialPortOnPty, ConfigurePortSetsTheSpeedOfTheIndexAndTwoStopBits)
{
    ASSERT_EQ(m_port.ReopenPort(&m_strStatus), 1);
    const struct {
        int m_nIndex;
        DWORD m_dwBaud;
    } cases[] = {{7, 115200}, {1, 1200}, {0, 19200}};
    for (const auto& c : cases) {
        // ConfigurePort reads m_nSpeedIndex at call time. The cases run one after another on the
        // same open handle, so each also shows that a later call replaces an earlier speed.
        m_port.m_nSpeedIndex = c.m_nIndex;
        ASSERT_EQ(m_port.ConfigurePort(), 1);
        CLineSettings settings = DeviceSettings();
        EXPECT_EQ(settings.m_dwBaudRate, c.m_dwBaud) << c.m_nIndex;
        EXPECT_EQ(settings.m_nStopBits, 2);
    }
}

TEST_F(SerialPortOnPty, ReopenKeepsTheHandshakeAsTheDriverHadIt)
{
    {
        // This second handle closes at the closing brace, before ReopenPort opens the same device.
        auto pDevice = CTermiosSerialDevice::Open(m_pty.m_strSlavePath);
        ASSERT_NE(pDevice, nullptr);
        CLineSettings settings;
        settings.m_dwBaudRate = 9600;
        settings.m_nStopBits = 0;
        settings.m_bOutxCtsFlow = true;
        ASSERT_TRUE(pDevice->SetLineSettings(settings));
    }
    // The initial speed index gives 19200 (index 0 above). Speed and stop bits are rewritten,
    // while the CTS flag set beforehand must survive.
    ASSERT_EQ(m_port.ReopenPort(&m_strStatus), 1);
    CLineSettings settings = DeviceSettings();
    EXPECT_EQ(settings.m_dwBaudRate, 19200u);
    EXPECT_EQ(settings.m_nStopBits, 2);
    EXPECT_TRUE(settings.m_bOutxCtsFlow);
}

// Had the old handle stayed open, the exclusive open of the same device would fail.
TEST_F(SerialPortOnPty, ReopenOfAnOpenPortClosesTheOldHandleFirst)
{
    ASSERT_EQ(m_port.ReopenPort(&m_strStatus), 1);
    ASSERT_EQ(m_port.ReopenPort(&m_strStatus), 1);
    ASSERT_TRUE(m_port.IsPortOpen());
    DWORD nWritten = 0;
    // A write through the new handle must reach the far end, which shows the handle now held is
    // the live one.
    ASSERT_TRUE(m_port.m_hPort->Write("ok", 2, &nWritten));
    EXPECT_EQ(m_pty.Receive(2, 1000), "ok");
}

TEST_F(SerialPortOnPty, APortThatCannotBeOpenedReportsTheCommunicationError)
{
    auto pHolder = CTermiosSerialDevice::Open(m_pty.m_strSlavePath);  // another program has COM1
    ASSERT_NE(pHolder, nullptr);
    // pHolder keeps COM1 busy for the whole loop, so a busy COM1 must fail just like COM2, which
    // has no device, and COM9, which is outside the map.
    for (const char* pszName : {"\\\\.\\COM2", "\\\\.\\COM9", "\\\\.\\COM1"}) {
        m_port.m_strPortName = pszName;
        // Cleared each pass so that the previous pass's text cannot satisfy the check.
        m_strStatus.clear();
        EXPECT_EQ(m_port.ReopenPort(&m_strStatus), 0) << pszName;
        EXPECT_EQ(m_strStatus, "Communication Error : Ziduruzer T2v not programmed");
        EXPECT_FALSE(m_port.IsPortOpen());
    }
}

// Only ReopenPort and SetPortTimeouts write timeouts to the device. Changing the flag alone leaves
// the device as it was, as the checks after each change show.
TEST_F(SerialPortOnPty, NoWaitReadsTakeEffectAtTheNextTimeoutSetting)
{
    ASSERT_EQ(m_port.ReopenPort(&m_strStatus), 1);
    EXPECT_TRUE(DeviceTimeouts() == kNormalSet);
    m_port.m_bNoWaitReads = 1;
    EXPECT_TRUE(DeviceTimeouts() == kNormalSet);
    ASSERT_EQ(m_port.SetPortTimeouts(), 1);
    EXPECT_TRUE(DeviceTimeouts() == kNoWaitSet);
    m_port.m_bNoWaitReads = 0;
    EXPECT_TRUE(DeviceTimeouts() == kNoWaitSet);
    ASSERT_EQ(m_port.ReopenPort(&m_strStatus), 1);
    EXPECT_TRUE(DeviceTimeouts() == kNormalSet);
}

TEST_F(SerialPortOnPty, SetPortTimeoutsEmptiesTheReceiveBuffer)
{
    ASSERT_EQ(m_port.ReopenPort(&m_strStatus), 1);
    // These timeouts let the one-byte read below wait for the bytes the pty sends.
    ASSERT_TRUE(m_port.m_hPort->SetTimeouts({0, 0, 2000, 0, 0}));
    ASSERT_TRUE(m_pty.Send("stale"));
    char c = 0;
    DWORD nRead = 0;
    // One byte is taken, so four bytes of "stale" are left in the receive buffer.
    ASSERT_TRUE(m_port.m_hPort->Read(&c, 1, &nRead));  // the rest has arrived with it
    ASSERT_EQ(m_port.SetPortTimeouts(), 1);
    char buffer[8];
    // After SetPortTimeouts the normal set is in force, so this read returns what is buffered;
    // zero bytes shows the leftover four were discarded.
    ASSERT_TRUE(m_port.m_hPort->Read(buffer, sizeof buffer, &nRead));
    EXPECT_EQ(nRead, 0u);
}
