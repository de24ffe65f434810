// The installer's side of discovery, the ISP loader, power, link speed and debug mode
// against the simulated unit of each scenario.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

#include "UnitLinkFixture.h"
#include "link/HardwareFlags.h"
#include "sim/UnitBench.h"

namespace {
// Status text that FindVOV is expected to report when no port answers; only the no-unit case
// expects it.
const char kNotFound[] =
    "Warning : Unable to locate Vivora hardware on any serial port. Check cable connection and try again";

// The scenario's unit on one COM name; other names silent lines or missing.
class CScenarioPorts : public CSerialDeviceProvider {
public:
    // Builds the scenario's bench with the unit attached as PortName(nUnitPort) and throws the
    // bench's error text if ForScenario returns null. Each port in anSilentPorts is then connected
    // to its own new CSimLine, driven by the bench's scheduler.
    CScenarioPorts(const std::string& strScenario, int nUnitPort, const std::vector<int>& anSilentPorts)
    {
        std::string strError;
        m_pBench = CUnitBench::ForScenario(strScenario, "", &strError, PortName(nUnitPort));
        if (m_pBench == nullptr)
            throw std::runtime_error(strError);
        // The silent provider runs on the bench's clock, so waits on silent lines pass in the same
        // simulated time as the unit.
        m_pSilent = std::make_unique<CSimSerialDeviceProvider>(m_pBench->Clock());
        // emplace_back on a deque never moves existing elements, so the line reference given to
        // Connect for an earlier port stays valid as later lines are added.
        for (int nPort : anSilentPorts)
            m_pSilent->Connect(PortName(nPort), m_silentLines.emplace_back(m_pBench->Scheduler()));
    }
    // The bench's devices are asked first, so the unit's name is always served by the unit. Any
    // other name falls through to the silent provider.
    std::unique_ptr<CSerialDevice> Open(const std::string& strName) override
    {
        if (auto pDevice = m_pBench->Platform().m_pDevices->Open(strName))
            return pDevice;
        return m_pSilent->Open(strName);
    }
    CClock& Clock() { return m_pBench->Clock(); }

private:
    // Members are destroyed in reverse order: the silent provider goes first, then its lines, and
    // the bench last. That order keeps the bench's clock and scheduler alive while the objects
    // built from them are torn down.
    std::unique_ptr<CUnitBench> m_pBench;
    std::deque<CSimLine> m_silentLines;
    std::unique_ptr<CSimSerialDeviceProvider> m_pSilent;
};

// One discovery case. It gives the scenario and where its unit sits, which ports are silent, and
// what FindVOV must return and leave in m_nPortState, m_nModel and the status text.
struct CFindCase {
    const char* m_pszScenario;
    int m_nUnitPort;
    std::vector<int> m_anSilentPorts;
    int m_nResult;
    int m_nPortState;
    int m_nModel;
    const char* m_pszStatus;
};

// Each row hides the unit behind some silent ports. For example, "outdated" sits on COM5 after
// silent COM1 to COM4 and must still be found there. "blank-motherboard" is found in the loader
// with an empty status. "no-unit" returns 0 with kNotFound.
const CFindCase kFindCases[] = {
    {"current", 3, {2}, 1, PORT_STATE_APPLICATION, 11, "Ziduruzer T2v found"},
    {"outdated", 5, {1, 2, 3, 4}, 1, PORT_STATE_APPLICATION, 11, "Ziduruzer T2v found"},
    {"blank-motherboard", 1, {2, 3}, 1, PORT_STATE_LOADER, 13, ""},
    {"variant-22", 8, {7}, 1, PORT_STATE_APPLICATION, 11, "Ziduruzer T2v found"},
    {"variant-24", 2, {}, 1, PORT_STATE_APPLICATION, 11, "Ziduruzer T2v found"},
    {"no-serial", 4, {1}, 1, PORT_STATE_APPLICATION, 11, "Ziduruzer T2v found"},
    {"dsp56367", 6, {5}, 1, PORT_STATE_APPLICATION, 11, "Ziduruzer T2v found"},
    {"other-model", 7, {1, 2}, 1, PORT_STATE_APPLICATION, 10, "Ziduruzer T2 found"},
    {"no-unit", 3, {1, 2, 4, 5, 6, 7, 8}, 0, PORT_STATE_UNKNOWN, 13, kNotFound},
};

// gtest accepts only letters, digits and underscores in parameter names, so "blank-motherboard"
// becomes "blank_motherboard".
std::string CaseName(const char* pszScenario)
{
    std::string strName = pszScenario;
    std::replace(strName.begin(), strName.end(), '-', '_');
    return strName;
}

class CFindScenario : public ::testing::TestWithParam<CFindCase> {};
}  // namespace

// After the search the port must be closed again and reset to speed index 0 and HWF_BASE in every
// case. Only the result, status, state, model and port number differ from row to row.
TEST_P(CFindScenario, FindVOVFindsTheUnitWhereItIsConnected)
{
    const CFindCase& c = GetParam();
    CScenarioPorts ports(c.m_pszScenario, c.m_nUnitPort, c.m_anSilentPorts);
    CPlatform platform(ports, ports.Clock());
    CSerialPort port(platform);
    std::string strStatus;
    EXPECT_EQ(port.FindVOV(&strStatus), c.m_nResult);
    EXPECT_EQ(strStatus, c.m_pszStatus);
    EXPECT_EQ(port.m_nPortState, c.m_nPortState);
    EXPECT_EQ(port.m_nModel, c.m_nModel);
    EXPECT_EQ(port.m_wHardwareFlags, HWF_BASE);
    EXPECT_FALSE(port.IsPortOpen());
    EXPECT_EQ(port.m_nSpeedIndex, 0);
    // On success the port number is the unit's COM number. When nothing is found, as in no-unit,
    // it is expected to be 9.
    EXPECT_EQ(port.m_nPortNumber, c.m_nResult == 1 ? c.m_nUnitPort : 9);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CFindScenario, ::testing::ValuesIn(kFindCases),
                         [](const auto& param) { return CaseName(param.param.m_pszScenario); });

namespace {
// One step of the walk: the call to make, plus the port state and speed index it must leave
// behind.
struct CStep {
    const char* m_pszName;
    std::function<int(CSerialPort&, std::string*)> m_act;
    int m_nPortState;
    int m_nSpeedIndex;
};

// SwitchUnitLinkSpeed takes its target from m_nSpeedIndex, so the index is stored on the port
// before the call.
int AtSpeed(CSerialPort& port, int nSpeedIndex)
{
    port.m_nSpeedIndex = nSpeedIndex;
    return port.SwitchUnitLinkSpeed();
}

// Every step succeeds, leaving the unit in this program at this speed.
const CStep kWalk[] = {
    {"FindVOV", [](CSerialPort& p, std::string* s) { return p.FindVOV(s); }, PORT_STATE_APPLICATION, 0},
    {"ConnectLoader", [](CSerialPort& p, std::string* s) { return p.ConnectLoader(s); }, PORT_STATE_LOADER, 0},
    {"LoaderTo115200", [](CSerialPort& p, std::string* s) { return p.SwitchLoaderSpeed(1, s); }, PORT_STATE_LOADER, 7},
    {"LoaderTo19200", [](CSerialPort& p, std::string* s) { return p.SwitchLoaderSpeed(0, s); }, PORT_STATE_LOADER, 0},
    {"ExitLoader", [](CSerialPort& p, std::string* s) { return p.ExitLoader(s, 0); }, PORT_STATE_APPLICATION, 0},
    {"EnterDebugMode", [](CSerialPort& p, std::string* s) { return p.EnterDebugMode(s); }, PORT_STATE_DEBUG, 0},
    {"DebugTo115200", [](CSerialPort& p, std::string*) { return AtSpeed(p, 7); }, PORT_STATE_DEBUG, 7},
    {"ExitDebugMode", [](CSerialPort& p, std::string* s) { return p.ExitDebugMode(s); }, PORT_STATE_APPLICATION, 0},
    {"PowerOffZones", [](CSerialPort& p, std::string*) { return p.PowerOffZones(); }, PORT_STATE_APPLICATION, 0},
    {"PowerUp", [](CSerialPort& p, std::string*) { return p.PowerUpUnit(0); }, PORT_STATE_APPLICATION, 0},
    {"PowerUpAskingTheState", [](CSerialPort& p, std::string*) { return p.PowerUpUnit(1); }, PORT_STATE_DEBUG, 0},
    {"ExitDebugModeAgain", [](CSerialPort& p, std::string* s) { return p.ExitDebugMode(s); },
     PORT_STATE_APPLICATION, 0},
    {"ApplicationTo57600", [](CSerialPort& p, std::string*) { return AtSpeed(p, 6); }, PORT_STATE_APPLICATION, 6},
    {"ConnectLoaderFrom57600", [](CSerialPort& p, std::string* s) { return p.ConnectLoader(s); }, PORT_STATE_LOADER,
     0},
    {"ExitLoaderToTheDefaultSpeed", [](CSerialPort& p, std::string* s) { return p.ExitLoader(s, 1); },
     PORT_STATE_APPLICATION, 0},
};

// A scenario that can complete the whole walk, with the model number it must report at every step.
struct CWalkCase {
    const char* m_pszScenario;
    int m_nModel;
};

// blank-motherboard and no-unit are left out because the walk needs every step to succeed; the
// blank motherboard has its own test below.
const CWalkCase kWalkCases[] = {
    {"current", 11}, {"outdated", 11}, {"variant-22", 11}, {"variant-24", 11},
    {"no-serial", 11}, {"dsp56367", 11}, {"other-model", 10},
};

class CWalkScenario : public ::testing::TestWithParam<CWalkCase> {};
}  // namespace

// The steps run in table order on one port, and each step starts from the state the previous one
// left. The unit sits on COM3 behind silent COM1 and COM2.
TEST_P(CWalkScenario, TheUnitIsWalkedBetweenItsProgramsAndSpeeds)
{
    CScenarioPorts ports(GetParam().m_pszScenario, 3, {1, 2});
    CPlatform platform(ports, ports.Clock());
    CSerialPort port(platform);
    std::string strStatus;
    for (const CStep& step : kWalk) {
        SCOPED_TRACE(step.m_pszName);
        // ASSERT rather than EXPECT, because later steps depend on the state this one should have
        // reached; the status text is printed on failure.
        ASSERT_EQ(step.m_act(port, &strStatus), 1) << strStatus;
        EXPECT_EQ(port.m_nPortState, step.m_nPortState);
        EXPECT_EQ(port.m_nSpeedIndex, step.m_nSpeedIndex);
        EXPECT_EQ(port.m_nModel, GetParam().m_nModel);
    }
    EXPECT_EQ(port.m_nLoaderVersion, 301);  // the loader answers "31" for "V"
    // Before ConnectLoaderFrom57600 the application was at index 6. After ExitLoader with 1 as its
    // second argument, the recorded application speed index is expected back at 0.
    EXPECT_EQ(port.m_nAppSpeedIndex, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CWalkScenario, ::testing::ValuesIn(kWalkCases),
                         [](const auto& param) { return CaseName(param.param.m_pszScenario); });

// The loader answers and switches speed both ways. Leaving the loader and entering debug mode both
// fail with fixed status texts.
TEST(BlankMotherboardSim, TheLoaderAnswersAtBothSpeedsButCannotStartAnApplication)
{
    CScenarioPorts ports("blank-motherboard", 3, {});
    CPlatform platform(ports, ports.Clock());
    CSerialPort port(platform);
    std::string strStatus;
    ASSERT_EQ(port.FindVOV(&strStatus), 1);
    ASSERT_EQ(port.ConnectLoader(&strStatus), 1);
    // Once the loader is connected the model reads 11, although discovery alone leaves 13 for this
    // scenario in kFindCases.
    EXPECT_EQ(port.m_nModel, 11);
    ASSERT_EQ(port.SwitchLoaderSpeed(1, &strStatus), 1);
    ASSERT_EQ(port.SwitchLoaderSpeed(0, &strStatus), 1);
    EXPECT_EQ(port.ExitLoader(&strStatus, 0), 0);
    EXPECT_EQ(strStatus, "Loader failed to exit");
    EXPECT_EQ(port.EnterDebugMode(&strStatus), 0);
    EXPECT_EQ(strStatus, "Failed to enter debug mode");
}
