// The installer's search for the unit on real serial devices: vivora-unit-sim behind COM3 of
// the port map, COM1 and COM2 unmapped, the termios layer and the system clock.
#include <gtest/gtest.h>

#include "PtyPortFixture.h"
#include "UnitSimProcessFixture.h"
#include "link/SerialPort.h"
#include "platform/TermiosSerialDevice.h"

namespace {
struct CSearchCase {
    const char* m_pszName;
    const char* m_pszSpeedCommand;  // sent to the application first; empty: it stays at 19200
    int m_nSpeedIndex;              // where the search finds it
};

class CUnitSimDiscoveryTest : public ::testing::TestWithParam<CSearchCase> {};
}  // namespace

TEST_P(CUnitSimDiscoveryTest, FindVOVFindsTheUnitOnCom3AtItsSpeed)
{
    const CSearchCase& search = GetParam();
    CScratchDir dir;
    const std::string strLink = dir.Path("unit");
    CUnitSimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "current", "--link", strLink}));
    if (*search.m_pszSpeedCommand != '\0') {
        CPtyPort setup;
        ASSERT_TRUE(setup.Open(strLink));
        ASSERT_EQ(setup.Exchange(search.m_pszSpeedCommand, "\n"), "\n");
    }
    CComPortsSetting ports("::" + strLink);
    CTermiosDeviceProvider devices(CPortMap::FromEnvironment());
    CSystemClock clock;
    CPlatform platform(devices, clock);
    CSerialPort port(platform);
    std::string strStatus;

    ASSERT_EQ(port.FindVOV(&strStatus), 1) << strStatus;
    EXPECT_EQ(strStatus, "Ziduruzer T2v found");
    EXPECT_EQ(port.m_nPortNumber, 3);
    EXPECT_EQ(port.m_nPortState, 1);
    EXPECT_EQ(port.m_nModel, 11);
    EXPECT_EQ(port.m_nSpeedIndex, search.m_nSpeedIndex);
    port.ClosePort();
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, CUnitSimDiscoveryTest,
                         ::testing::Values(CSearchCase{"AtPowerOn", "", 0}, CSearchCase{"At57600", "SSB6\n", 6}),
                         [](const ::testing::TestParamInfo<CSearchCase>& param) {
                             return std::string(param.param.m_pszName);
                         });
