// The installer's own operations on the video board's boot loader against the simulated
// unit, from its application onwards: the walk to the boot loader, the new boot loader and
// the image variant, per board.
#include <algorithm>

#include "UnitBenchFixture.h"
#include "link/HardwareFlags.h"

namespace {
struct CInstallerCase {
    const char* m_pszScenario;
    int m_nNewLoaderResult;
    const char* m_pszNewLoaderStatus;
    int m_nVariantResult;
    int m_nVariantCode;  // after DetectOKIImageVariant, as the run reads it
};

class COkiInstallerTest : public ::testing::TestWithParam<CInstallerCase> {};
}  // namespace

TEST_P(COkiInstallerTest, TheInstallerReachesTheBootLoaderAndReadsTheBoard)
{
    const CInstallerCase& board = GetParam();
    CBenchPort benchPort(board.m_pszScenario);
    CSerialPort& port = benchPort.Port();
    std::string strStatus;
    ASSERT_EQ(port.ConnectOKIBootLoader(&strStatus, 1, 0), 1) << strStatus;
    EXPECT_EQ(port.m_nPortState, PORT_STATE_BOOT_LOADER);

    std::string strNewLoader;
    EXPECT_EQ(port.ConnectNewOKIBootLoader(&strNewLoader), board.m_nNewLoaderResult);
    EXPECT_EQ(strNewLoader, board.m_pszNewLoaderStatus);
    EXPECT_EQ(port.DetectOKIImageVariant(&strStatus), board.m_nVariantResult);
    EXPECT_EQ(port.GetVariantCode(), board.m_nVariantCode);
    EXPECT_EQ(port.ConnectOKIBootLoader(&strStatus, 0, 0), 1) << "found again without a reset: " << strStatus;
}

INSTANTIATE_TEST_SUITE_P(
    Boards, COkiInstallerTest,
    ::testing::Values(
        CInstallerCase{"current", 1, "New OKI boot loader found", 0, 23},
        CInstallerCase{"variant-24", 1, "New OKI boot loader found", 1, 24},
        CInstallerCase{"variant-22", 1, "New OKI boot loader found", 0, 22},
        // An old boot loader and nothing in the external flash yet: the run programs it first.
        CInstallerCase{"outdated", 0, "Cannot connect to new OKI boot loader in external FLASH", 0, 23}),
    [](const ::testing::TestParamInfo<CInstallerCase>& param) {
        std::string strName = param.param.m_pszScenario;
        std::replace(strName.begin(), strName.end(), '-', '_');
        return strName;
    });
