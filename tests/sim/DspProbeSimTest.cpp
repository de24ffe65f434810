// The installer's own module probe and host command exchange against the simulated module.
#include "DspHostFixture.h"

#include "processors/DspModule.h"

namespace {
// Placed in the status before each probe, so a case that expects it shows the probe wrote no
// message.
constexpr const char* kUntouched = "untouched";

struct CProbeCase {
    const char* m_pszScenario;
    bool m_bDebug;    // through the debug interpreter
    bool m_bStandby;  // zone 1 switched off first
    // The core passed to ProbeDSPModule.
    int m_nCore;
    // The kind the port must record after the probe.
    int m_nKind;
    const char* m_pszStatus;
};

// Only the dsp56367 debug case writes a status. A standby case gives DSP_KIND_NONE even in the
// current scenario, and so does dsp56367 probed on core 1 in application mode.
const CProbeCase g_aProbeCases[] = {
    {"current", false, false, 0, DSP_KIND_56720, kUntouched},
    {"current", true, false, 1, DSP_KIND_56720, kUntouched},
    {"outdated", true, false, 0, DSP_KIND_56720, kUntouched},
    {"dsp56367", true, false, 0, DSP_KIND_56367, "DSP56367 module found."},
    {"dsp56367", false, false, 1, DSP_KIND_NONE, kUntouched},
    {"current", true, true, 0, DSP_KIND_NONE, kUntouched},
};

// Names each case in failure output by its scenario, mode, standby flag and core.
void PrintTo(const CProbeCase& probe, std::ostream* pOut)
{
    *pOut << probe.m_pszScenario << (probe.m_bDebug ? " debug" : " application") << (probe.m_bStandby ? " standby" : "")
          << " core " << probe.m_nCore;
}
}  // namespace

class CDspProbeTest : public ::testing::TestWithParam<CProbeCase> {};

TEST_P(CDspProbeTest, TheKindFollowsTheModuleFitted)
{
    const CProbeCase& probe = GetParam();
    CBenchPort benchPort(probe.m_pszScenario);
    CSerialPort& port = benchPort.Port();
    if (probe.m_bStandby) {
        // Standby is requested before any switch to debug mode.
        ASSERT_EQ(port.WriteToVOVAndWait("P1P0\n", 5, 500), 1);
    }
    if (probe.m_bDebug) {
        ASSERT_EQ(port.WriteToVOVAndWait("S3478.9\n", 8, 500), 1);
        // The port's own state is set by hand to match the mode just requested.
        port.m_nPortState = PORT_STATE_DEBUG;
    }
    std::string strStatus = kUntouched;
    port.ProbeDSPModule(&strStatus, probe.m_nCore);
    EXPECT_EQ(port.m_nDSPModuleKind, probe.m_nKind);
    EXPECT_EQ(strStatus, probe.m_pszStatus);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CDspProbeTest, ::testing::ValuesIn(g_aProbeCases));

TEST(DspHostCommandSimTest, EchoesReadsAndRefusalsAsWriteDSPCommandTakesThem)
{
    CBenchPort benchPort("current");
    CSerialPort& port = benchPort.Port();
    // A full 13-word fill, with the same header Fill builds for a run at 0x1000, must come back as
    // a matched echo.
    EXPECT_EQ(port.WriteDSPCommand(0, "fc5000d001000000001000002000003000004000005000006000007000008000009"
                                      "00000a00000b00000c00000d\n", 1), DSP_ECHO_MATCHED);
    // A poll's reply comes back as its number, here 4.
    EXPECT_EQ(port.WriteDSPCommand(0, "3850001001003000000\n", 1), 4);
    EXPECT_EQ(port.WriteDSPCommand(0, "3c50001000100000000\n", 1), DSP_ECHO_MATCHED);
    EXPECT_EQ(port.WriteDSPCommand(1, "281fff5000000\n", 0), 0x720);
    EXPECT_EQ(port.WriteDSPCommand(0, "2900000000000\n", 0), 0xE00001);
    // A reply that is not hex is reported as DSP_REPLY_NOT_HEX instead of as a number.
    EXPECT_EQ(port.WriteDSPCommand(0, "3c5000100100012345\n", 0), DSP_REPLY_NOT_HEX);
}
