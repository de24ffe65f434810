// The installer's configurator runs against the simulated unit in virtual time: the CPLD
// verified, programmed where it differs, and the oracle's word on it.
#include <sstream>

#include "controllers/ControllerFixture.h"
#include "sim/CpldConfig.h"
#include "sim/OkiBoardContents.h"
#include "sim/OkiFlashLayout.h"

namespace {
const char kFrame[] = "dwxv;g;";

class CConfiguratorSimTest : public CBenchUnitTest {
protected:
    int Configure(int nKind)
    {
        m_strStatus.clear();
        return m_pPort->ProgramConfigurator(nKind, &m_strStatus, &m_progress);
    }
    // The video board as the run's OKI step leaves it on an outdated unit: release 3.09's
    // application, boot stub, new boot loader and a table that lists them; the factory's
    // old internal loader, which needs the new one.
    static CUnitMemories OutdatedAfterOkiStep()
    {
        CUnitMemories memories = ScenarioMemories("outdated");
        const std::vector<BYTE> abOldLoader = OkiInternalLoader(23, false);
        PutOkiBoard(memories, SF_RELEASE_309, true);
        memories.Put(UM_OKI_INTERNAL_FLASH, 0, abOldLoader.data(), abOldLoader.size());
        const COkiPlan plan = OkiPlan(memories, SF_RELEASE_309);
        COkiFlashArea table{};
        OkiBlockArea(UM_OKI_EXTERNAL_FLASH, OKI_TABLE_SECTOR, &table);
        memories.Put(UM_OKI_EXTERNAL_FLASH, table.m_nOffset, plan.m_abTable.data(), plan.m_abTable.size());
        return memories;
    }
};
}  // namespace

TEST_F(CConfiguratorSimTest, AnOutdatedCpldFailsVerificationIsProgrammedAndThenVerifies)
{
    StartWith(OutdatedAfterOkiStep());
    EXPECT_EQ(Configure(3), 0);
    EXPECT_EQ(m_strStatus, "CPLD configurator programming failed (error code =0x2)");
    EXPECT_EQ(Oracle("cpld-config"), "differs");

    EXPECT_EQ(Configure(1), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, "CPLD configurator programmed");
    EXPECT_EQ(m_progress.m_nUpper, 3);
    EXPECT_EQ(m_progress.m_nLastPos, 3);
    EXPECT_FALSE(m_progress.m_bShown);
    EXPECT_EQ(Oracle("cpld-config"), "ok");

    EXPECT_EQ(Configure(3), 1) << m_strStatus;
    EXPECT_EQ(m_strStatus, "CPLD configurator programmed");
    EXPECT_FALSE(m_pPort->IsPortOpen());
    EXPECT_EQ(WritesStartingWith(kFrame), 1u + 3u + 2u);
}

namespace {
struct CBlocksCase {
    const char* m_pszName;
    const char* m_pszScenario;
    int m_nKind;
    int m_nResult;
    size_t m_nFrames;  // as many as the loader asks for: its stream ends in the last one sent
};
class CConfiguratorBlocksSimTest : public CConfiguratorSimTest, public ::testing::WithParamInterface<CBlocksCase> {};
}  // namespace

TEST_P(CConfiguratorBlocksSimTest, SendsTheBlocksTheStreamNeeds)
{
    StartScenario(GetParam().m_pszScenario);
    EXPECT_EQ(Configure(GetParam().m_nKind), GetParam().m_nResult) << m_strStatus;
    EXPECT_EQ(WritesStartingWith(kFrame), GetParam().m_nFrames);
    EXPECT_EQ(Oracle("cpld-config"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Streams, CConfiguratorBlocksSimTest,
                         ::testing::Values(CBlocksCase{"VerifyCurrent", "current", 3, 1, 2},
                                           CBlocksCase{"ProgramVariant24", "variant-24", 1, 1, 3}),
                         [](const ::testing::TestParamInfo<CBlocksCase>& param) {
                             return std::string(param.param.m_pszName);
                         });

TEST_F(CConfiguratorSimTest, FpgaKindsFailAtOnceAndSendNothing)
{
    StartScenario("current");
    for (int nKind : {0, 2}) {
        EXPECT_EQ(Configure(nKind), 0);
        EXPECT_EQ(m_strStatus, "FPGA configurator data transfer failed");
    }
    EXPECT_EQ(WritesStartingWith(""), 0u);
    EXPECT_EQ(m_progress.m_nUpper, -1);
}

namespace {
// When the installer wrote "x" to start the play, in ms of the bench's clock.
uint64_t PlayStartMs(const std::string& strTranscript)
{
    std::istringstream lines(strTranscript);
    for (std::string strLine; std::getline(lines, strLine);) {
        std::istringstream fields(strLine);
        double fMs = 0;
        std::string strDirection, strBaud, strHex;
        fields >> fMs >> strDirection >> strBaud >> strHex;
        if (strDirection == ">" && strHex == "647778763b783b")  // "dwxv;x;"
            return uint64_t(fMs);
    }
    return 0;
}
}  // namespace

TEST_F(CConfiguratorSimTest, APowerCutWhileProgrammingIsMendedByProgrammingAgain)
{
    StartWith(OutdatedAfterOkiStep());
    ASSERT_EQ(Configure(1), 1) << m_strStatus;
    const uint64_t nCutMs = PlayStartMs(Transcript()) + 300;
    ASSERT_GT(nCutMs, 300u);

    StartWith(OutdatedAfterOkiStep(), "powerloss=" + std::to_string(nCutMs));
    EXPECT_EQ(Configure(1), 0);
    EXPECT_EQ(m_strStatus, "CPLD configurator programming failed") << "the loader fell silent";
    const std::vector<BYTE> abCut = Memories().Bytes(UM_CPLD_CONFIG);
    EXPECT_NE(abCut, CpldConfigBytes(FirmwareCpldRows(SF_OLDER)));
    EXPECT_NE(abCut, CpldConfigBytes(FirmwareCpldRows(SF_RELEASE_309)));

    EXPECT_EQ(Configure(1), 1) << m_strStatus;
    EXPECT_EQ(Oracle("cpld-config"), "ok");
}
