// The installer's search and identification against each kind of unit the simulator makes.
#include "UnitBenchFixture.h"

#include <algorithm>

namespace {
// One row per scenario: what FindVOV returns and the port state, model and status text it leaves
// on the port.
struct CDiscoveryCase {
    const char* m_pszScenario;
    int m_nResult;
    int m_nPortState;
    int m_nModel;
    const char* m_pszStatus;
};

class CUnitDiscoveryTest : public ::testing::TestWithParam<CDiscoveryCase> {};
}  // namespace

TEST_P(CUnitDiscoveryTest, FindVOVIdentifiesTheUnitOnItsPort)
{
    const CDiscoveryCase& discovery = GetParam();
    std::string strError, strStatus;
    // The unit is placed on COM3, so the search meets COM1 and COM2 before it; blank-motherboard
    // shows their message is left in the status.
    std::unique_ptr<CUnitBench> pBench = CUnitBench::ForScenario(discovery.m_pszScenario, "", &strError, "\\\\.\\COM3");
    ASSERT_TRUE(pBench) << strError;
    CSerialPort port(pBench->Platform());
    EXPECT_EQ(port.FindVOV(&strStatus), discovery.m_nResult);
    EXPECT_EQ(port.m_nPortState, discovery.m_nPortState);
    EXPECT_EQ(port.m_nModel, discovery.m_nModel);
    EXPECT_EQ(strStatus, discovery.m_pszStatus);
    // Port number and speed index are checked only when the unit was found; in the no-unit row,
    // state, model and message are all there is to check.
    if (discovery.m_nResult == 1) {
        EXPECT_EQ(port.m_nPortNumber, 3);
        EXPECT_EQ(port.m_nSpeedIndex, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, CUnitDiscoveryTest,
    ::testing::Values(CDiscoveryCase{"current", 1, 1, 11, "Ziduruzer T2v found"},
                      CDiscoveryCase{"outdated", 1, 1, 11, "Ziduruzer T2v found"},
                      // The loader's "??" tells no model; the missing COM1 and COM2 left their message.
                      CDiscoveryCase{"blank-motherboard", 1, 0, 13, "Communication Error : Ziduruzer T2v not programmed"},
                      CDiscoveryCase{"other-model", 1, 1, 10, "Ziduruzer T2 found"},
                      CDiscoveryCase{"no-unit", 0, 5, 13,
                                     "Warning : Unable to locate Vivora hardware on any serial port. Check cable "
                                     "connection and try again"}),
    [](const auto& param) {
        // gtest names accept only letters, digits and underscores, so "blank-motherboard" becomes
        // "blank_motherboard".
        std::string strName = param.param.m_pszScenario;
        std::replace(strName.begin(), strName.end(), '-', '_');
        return strName;
    });

TEST(UnitIdentificationSimTest, CheckConnectToFollowsTheUnitAcrossSpeedsAndPrograms)
{
    CBenchPort benchPort("current");
    CSerialPort& port = benchPort.Port();
    ASSERT_EQ(port.WriteToVOVAndWait("SSB6\n", 5, 500), 1);
    // After "SSB6\n", a check started at index 0 ends at speed index 6, so CheckConnectTo searches
    // beyond its starting index for the unit.
    ASSERT_EQ(port.CheckConnectTo(0), 1);
    EXPECT_EQ(port.m_nPortState, 1);
    EXPECT_EQ(port.m_nSpeedIndex, 6);
    ASSERT_EQ(port.WriteToVOVAndWait("S3478.9\n", 8, 2000), 1);
    // Starting from the index just found, the check follows the unit after the second command to
    // port state 3.
    ASSERT_EQ(port.CheckConnectTo(port.m_nSpeedIndex), 1);
    EXPECT_EQ(port.m_nPortState, 3);
    ASSERT_EQ(port.WriteToVOVAndWait("hxfh86\n", 7, 50), 1);
    // After the third command the check, from index 0 again, finds port state 0 and model 11.
    ASSERT_EQ(port.CheckConnectTo(0), 1);
    EXPECT_EQ(port.m_nPortState, 0);
    EXPECT_EQ(port.m_nModel, 11);
}
