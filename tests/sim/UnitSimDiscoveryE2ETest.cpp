// The installer's search for the unit and its round trip through the ISP loader on real serial
// devices: vivora-unit-sim behind COM3 of the port map, COM1 and COM2 unmapped, the termios
// layer and the system clock.
#include <gtest/gtest.h>

#include "PtyPortFixture.h"
#include "UnitSimProcessFixture.h"
#include "link/SerialPort.h"
#include "platform/TermiosSerialDevice.h"

namespace {
class CUnitSimOnCom3 : public ::testing::Test {
protected:
    void StartUnit() { ASSERT_TRUE(m_sim.Start({"--scenario", "current", "--link", m_strLink})); }

    void TearDown() override
    {
        m_port.ClosePort();
        EXPECT_EQ(m_sim.Stop(SIGTERM), 0);
    }

    CScratchDir m_dir;
    const std::string m_strLink = m_dir.Path("unit");
    CComPortsSetting m_ports{"::" + m_strLink};
    CTermiosDeviceProvider m_devices{CPortMap::FromEnvironment()};
    CSystemClock m_clock;
    CPlatform m_platform{m_devices, m_clock};
    CSerialPort m_port{m_platform};
    std::string m_strStatus;
    CUnitSimProcess m_sim;
};

struct CSearchCase {
    const char* m_pszName;
    const char* m_pszSpeedCommand;  // sent to the application first; empty: it stays at 19200
    int m_nSpeedIndex;              // where the search finds it
};

class CUnitSimSearchTest : public CUnitSimOnCom3, public ::testing::WithParamInterface<CSearchCase> {};
}  // namespace

TEST_P(CUnitSimSearchTest, FindVOVFindsTheUnitOnCom3AtItsSpeed)
{
    const CSearchCase& search = GetParam();
    StartUnit();
    if (*search.m_pszSpeedCommand != '\0') {
        CPtyPort setup;
        ASSERT_TRUE(setup.Open(m_strLink));
        ASSERT_EQ(setup.Exchange(search.m_pszSpeedCommand, "\n"), "\n");
    }
    ASSERT_EQ(m_port.FindVOV(&m_strStatus), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, "Ziduruzer T2v found");
    EXPECT_EQ(m_port.m_nPortNumber, 3);
    EXPECT_EQ(m_port.m_nPortState, 1);
    EXPECT_EQ(m_port.m_nModel, 11);
    EXPECT_EQ(m_port.m_nSpeedIndex, search.m_nSpeedIndex);
}

INSTANTIATE_TEST_SUITE_P(Speeds, CUnitSimSearchTest,
                         ::testing::Values(CSearchCase{"AtPowerOn", "", 0}, CSearchCase{"At57600", "SSB6\n", 6}),
                         [](const ::testing::TestParamInfo<CSearchCase>& param) {
                             return std::string(param.param.m_pszName);
                         });

// The start of every run: found, into the loader at 19200 and its version read, back to the
// application at the speed it was found at.
TEST_F(CUnitSimOnCom3, FindVOVThenTheLoaderRoundTripLeavesTheApplicationAt19200)
{
    StartUnit();
    ASSERT_EQ(m_port.FindVOV(&m_strStatus), 1) << m_strStatus;
    ASSERT_EQ(m_port.ConnectLoader(&m_strStatus), 1) << m_strStatus;
    EXPECT_EQ(m_port.m_nPortState, 0);
    EXPECT_EQ(m_port.m_nLoaderVersion, 301);  // its "V" answer "31"
    ASSERT_EQ(m_port.ExitLoader(&m_strStatus, 0), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, "Ziduruzer T2v found");
    EXPECT_EQ(m_port.m_nPortState, 1);
    EXPECT_EQ(m_port.m_nSpeedIndex, 0);
}
