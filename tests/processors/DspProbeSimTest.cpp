// The DSP module probe against the simulated unit.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "link/SerialPort.h"
#include "processors/DspModule.h"
#include "sim/UnitBench.h"

namespace {
// The scenario names the simulated unit to build, and the other two fields are the kind and status
// the probe must end with.
struct CProbeCase {
    const char* m_pszScenario;
    int m_nKind;
    const char* m_pszStatus;
};
class CDspProbeSimTest : public ::testing::TestWithParam<CProbeCase> {};
}  // namespace

TEST_P(CDspProbeSimTest, FindsTheModuleOfTheScenarioFromTheDebugInterpreter)
{
    std::string strError, strStatus;
    // The bench is built from the scenario, and its failure text is printed if building fails.
    std::unique_ptr<CUnitBench> pBench = CUnitBench::ForScenario(GetParam().m_pszScenario, "", &strError, "\\\\.\\COM3");
    ASSERT_TRUE(pBench) << strError;
    CSerialPort port(pBench->Platform());
    ASSERT_EQ(port.FindVOV(&strStatus), 1) << strStatus;
    // The probe is run from the debug interpreter, so the port must find the unit and enter it
    // first.
    ASSERT_EQ(port.EnterDebugMode(&strStatus), 1);
    // "before" is a sentinel: the 56720 scenario must leave it untouched, and the 56367 scenario
    // must replace it.
    strStatus = "before";
    port.ProbeDSPModule(&strStatus, 0);
    EXPECT_EQ(port.m_nDSPModuleKind, GetParam().m_nKind);
    EXPECT_EQ(strStatus, GetParam().m_pszStatus);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CDspProbeSimTest,
                         ::testing::Values(CProbeCase{"dsp56367", DSP_KIND_56367, "DSP56367 module found."},
                                           CProbeCase{"current", DSP_KIND_56720, "before"}));
