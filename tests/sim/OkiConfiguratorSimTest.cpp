// The boot loader's CPLD configurator on the simulated unit: its commands and frames, the
// stream played block by block against the CPLD, and what that leaves in the configuration.
#include "OkiFixture.h"
#include "processors/ImageCatalogue.h"
#include "sim/UnitOracle.h"

namespace {
constexpr size_t kBlockBytes = 16384;
constexpr UINT kLineTimeoutMs = 50000;

std::vector<BYTE> ImageBlock(int nKind, int nBlock)
{
    const std::optional<CCatalogueImage> image = ConfiguratorImage(nKind);
    const BYTE* pBlock = image->m_pData + size_t(nBlock) * kBlockBytes;
    return std::vector<BYTE>(pBlock, pBlock + kBlockBytes);
}

class COkiConfiguratorSimTest : public ::testing::Test {
protected:
    // The boot loader reached from the application, its console handed over.
    void Reach(const char* pszScenario)
    {
        m_pBench = std::make_unique<COkiBench>(pszScenario);
        m_pBench->EnterDebug();
        ASSERT_TRUE(m_pBench->Connect());
        ASSERT_TRUE(m_pBench->Wait("dwbv0\n"));
    }
    COkiBench& Bench() { return *m_pBench; }
    bool Upload(const std::vector<BYTE>& abBlock)
    {
        return Bench().PassAsk("u       0\n", 100, 2) == "\n" && Bench().SendDataFrame('g', abBlock);
    }
    std::string Line(int nSize)
    {
        char acLine[16] = {};
        Bench().Port().ReadReplyLine(kLineTimeoutMs, acLine, nSize);
        return acLine;
    }
    // The kind's image block by block as long as the loader asks; what it said after each,
    // and the result line.
    std::vector<std::string> Play(int nKind)
    {
        std::vector<std::string> astrSaid;
        const int nBlocks = ConfiguratorImage(nKind)->m_nLength / int(kBlockBytes);
        for (int nBlock = 0; nBlock < nBlocks && (astrSaid.empty() || astrSaid.back() == "n\n"); ++nBlock) {
            EXPECT_TRUE(Upload(ImageBlock(nKind, nBlock))) << nBlock;
            if (nBlock == 0) {
                EXPECT_EQ(Bench().PassAsk("x\n", 100, 2), "\n");
            }
            astrSaid.push_back(Line(2));
        }
        if (astrSaid.back() == "X\n")
            astrSaid.push_back(Line(9));
        return astrSaid;
    }
    std::string Oracle()
    {
        for (const COracleCheck& check : CheckRelease309(Bench().Unit().Memories()))
            if (std::string(check.m_pszMemory) == "cpld-config")
                return check.m_bHolds ? "ok" : "differs";
        return "no line";
    }

    std::unique_ptr<COkiBench> m_pBench;
};
}  // namespace

TEST_F(COkiConfiguratorSimTest, RefusesWhatMakesNoStream)
{
    Reach("current");
    const std::vector<BYTE> abBlock = ImageBlock(3, 0);
    EXPECT_EQ(Bench().PassAsk("x\n", 100, 2), "!\n") << "no block yet";
    EXPECT_EQ(Bench().PassAsk("u     100\n", 100, 2), "!\n") << "past the one-block buffer";
    EXPECT_EQ(Bench().PassAsk("u0\n", 100, 2), "!\n") << "not a %8x field";
    EXPECT_FALSE(Bench().SendDataFrame('g', abBlock)) << "no u before the frame";
    EXPECT_EQ(Bench().PassAsk("u       0\n", 100, 2), "\n");
    EXPECT_FALSE(Bench().SendDataFrame('g', abBlock, true)) << "spoilt checksum";
    EXPECT_EQ(Bench().PassAsk("x\n", 100, 2), "!\n") << "nothing was taken";
}

namespace {
struct CPlayCase {
    const char* m_pszScenario;
    int m_nKind;
    std::vector<std::string> m_astrSaid;
    const char* m_pszOracle;  // on the CPLD configuration afterwards
};
class COkiConfiguratorPlaySimTest : public COkiConfiguratorSimTest, public ::testing::WithParamInterface<CPlayCase> {
};
}  // namespace

TEST_P(COkiConfiguratorPlaySimTest, PlaysTheStreamAgainstTheCpld)
{
    Reach(GetParam().m_pszScenario);
    EXPECT_EQ(Play(GetParam().m_nKind), GetParam().m_astrSaid);
    EXPECT_EQ(Oracle(), GetParam().m_pszOracle);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, COkiConfiguratorPlaySimTest,
    ::testing::Values(
        // The verify stream ends in block 1.
        CPlayCase{"current", 3, {"n\n", "X\n", "       0\n"}, "ok"},
        // The first row differs: a TDO mismatch, in block 0.
        CPlayCase{"outdated", 3, {"X\n", "       2\n"}, "differs"},
        CPlayCase{"outdated", 1, {"n\n", "n\n", "X\n", "       0\n"}, "ok"}),
    [](const ::testing::TestParamInfo<CPlayCase>& param) {
        return std::string(param.param.m_nKind == 3 ? "Verify" : "Program") + "_" + param.param.m_pszScenario;
    });
