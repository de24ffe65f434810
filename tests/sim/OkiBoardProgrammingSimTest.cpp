// The video board's OKI flashes programmed through the simulated unit as an installation
// does it, area by area, until the oracle sees release 3.09; and a power cut in the middle.
#include "OkiFixture.h"
#include "link/HardwareFlags.h"
#include "processors/ImageCatalogue.h"
#include "sim/UnitOracle.h"

namespace {
// Returns the catalogue image padded with 0xFF to at least nLength; a longer image is kept whole,
// and 0 leaves it unpadded.
std::vector<BYTE> TargetImage(int nTarget, size_t nLength)
{
    const std::optional<CCatalogueImage> image = OkiImage(nTarget);
    std::vector<BYTE> ab(image->m_pData, image->m_pData + image->m_nLength);
    ab.resize(std::max(nLength, ab.size()), 0xFF);
    return ab;
}

// One call of ProgramOKIFlash after another, as the installation's video-board steps make them.
class CBoardProgramming {
public:
    explicit CBoardProgramming(COkiBench& bench) : m_bench(bench), m_port(bench.Port()) {}
    int Written() const { return m_nWritten; }

    // On a board that needs a loader, the stub goes into internal block 12, then the loader into
    // external sector 38. On a GF9452v, a table listing both follows. The application comes last.
    void Run()
    {
        Open(true);
        const bool bNeedsLoader = (m_port.m_wHardwareFlags & HWF_NEEDS_NEW_LOADER) != 0;
        const bool bGF9452v = (m_port.m_wHardwareFlags & HWF_GF9452V) != 0;
        const std::vector<BYTE> abStub = TargetImage(bGF9452v ? 18 : 17, 2048);
        // Padded to a full 64 KiB sector, of which the entry lists only the first 24576 bytes.
        const std::vector<BYTE> abLoader = TargetImage(bGF9452v ? 14 : 13, 65536);
        const std::vector<COkiLoadEntry> aLoaderEntries{OkiLoadEntry(0xC8006000, abStub.data(), 2048),
                                                        OkiLoadEntry(0xCC1F0000, abLoader.data(), 24576)};
        if (bNeedsLoader) {
            Program(false, 12, abStub);
            // Reopened without the protection step before the external writes.
            Open(false);
            Program(true, 38, abLoader);
            if (bGF9452v)
                Program(true, 0, OkiLoadTable(aLoaderEntries));
        }
        const int nVariant = m_port.GetVariantCode();
        // Variant 22 skips both starting the new loader and the variant-24 read.
        if (nVariant != 22) {
            if (bNeedsLoader) {
                EXPECT_NE(m_bench.StartNewLoader().find("DVB BOOT EXT"), std::string::npos);
            }
            if (m_bench.ReadsVariant24())
                m_port.m_wHardwareFlags |= HWF_VARIANT_24;
        }
        Open(true);
        // Sector 0 is written again here, so the loader entries must be listed again ahead of the
        // application's.
        ProgramApplication(m_port.GetVariantCode(), bNeedsLoader ? aLoaderEntries : std::vector<COkiLoadEntry>());
    }

private:
    // The boot loader reached, its console taken, its flash opened for writing.
    void Open(bool bProtection)
    {
        ASSERT_TRUE(m_bench.Connect());
        ASSERT_TRUE(m_bench.Wait("dwbv0\n"));
        m_bench.PassAsk("l0\n", 100, 2);
        m_bench.PassAsk("Z\n", 100, 2);
        // p0 is sent only when protection is asked for and P answers "2".
        if (bProtection && m_bench.PassAsk("P\n", 100, 2) == "2\n") {
            ASSERT_TRUE(m_bench.PassWait("p0\n", 100));
        }
    }
    void Program(bool bExternal, int nBlock, const std::vector<BYTE>& abData)
    {
        const COkiBench::EBlockResult eResult = m_bench.ProgramBlock(bExternal, nBlock, abData);
        ASSERT_NE(eResult, COkiBench::BLOCK_FAILED) << (bExternal ? "sector " : "block ") << nBlock;
        // Only blocks reported as written are counted; any other result that is not a failure adds
        // nothing.
        m_nWritten += eResult == COkiBench::BLOCK_WRITTEN;
    }
    // From block 13, where this build's applications begin, to the block of their last code.
    void ProgramApplication(int nTarget, std::vector<COkiLoadEntry> aEntries)
    {
        const std::vector<BYTE> abImage = TargetImage(nTarget, 0);
        size_t nEnd = abImage.size();
        // Trailing 0xFF is trimmed to find the last code byte. If that byte is at 29999, the last
        // block is 29999 / 2048 = 14.
        while (abImage[nEnd - 1] == 0xFF)
            --nEnd;
        const int nFirst = 13, nLast = int((nEnd - 1) / 2048);
        for (int nBlock = nFirst; nBlock <= nLast; ++nBlock)
            Program(false, nBlock,
                    std::vector<BYTE>(abImage.begin() + nBlock * 2048, abImage.begin() + (nBlock + 1) * 2048));
        // The application entry covers blocks 13 through nLast: with nLast at 14, that is 2 × 2048
        // = 4096 bytes from 0xC8006800.
        aEntries.push_back(OkiLoadEntry(0xC8000000 + nFirst * 2048, abImage.data() + nFirst * 2048,
                                        size_t(nLast - nFirst + 1) * 2048));
        Program(true, 0, OkiLoadTable(aEntries));
    }

    COkiBench& m_bench;
    CSerialPort& m_port;
    int m_nWritten = 0;
};

struct CProgrammingCase {
    const char* m_pszScenario;
    bool m_bWrites;
};

class COkiBoardProgrammingTest : public ::testing::TestWithParam<CProgrammingCase> {};
}  // namespace

TEST_P(COkiBoardProgrammingTest, TheBoardEndsHoldingRelease309)
{
    COkiBench bench(GetParam().m_pszScenario);
    bench.EnterDebug();
    CBoardProgramming programming(bench);
    programming.Run();
    // Only outdated must write anything; every other scenario expects no block written at all.
    EXPECT_EQ(programming.Written() > 0, GetParam().m_bWrites) << programming.Written();
    const std::string strReport = OracleReport(bench.Unit().Memories());
    EXPECT_NE(strReport.find("check oki-internal-flash: ok\ncheck oki-external-flash: ok\n"), std::string::npos)
        << strReport;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, COkiBoardProgrammingTest,
                         ::testing::Values(CProgrammingCase{"outdated", true}, CProgrammingCase{"current", false},
                                           CProgrammingCase{"variant-22", false},
                                           CProgrammingCase{"variant-24", false}),
                         [](const ::testing::TestParamInfo<CProgrammingCase>& param) {
                             std::string strName = param.param.m_pszScenario;
                             std::replace(strName.begin(), strName.end(), '-', '_');
                             return strName;
                         });

namespace {
// Up to the commit of a whole new boot loader sector: erased, its data sent.
void PrepareSector(COkiBench& bench, const std::vector<BYTE>& abData)
{
    bench.EnterDebug();
    ASSERT_TRUE(bench.Connect());
    ASSERT_TRUE(bench.Wait("dwbv0\n"));
    ASSERT_TRUE(bench.PassWait("S26\n", 200));
    ASSERT_EQ(bench.PassAsk("F\n", 6000, 2), "\n");
    ASSERT_TRUE(bench.SendBlockFrame(true, abData));
}
}  // namespace

TEST(OkiPowerCutSimTest, ASectorCutWhileProgrammedIsMendedByWritingItAgain)
{
    // 64 KiB of seeded data, one full sector 38.
    const std::vector<BYTE> abData = SeededBytes(65536, 38);
    uint64_t nCommitMs = 0;
    {
        // A rehearsal on a bench with no cut finds the time at which the commit will be sent, so
        // the real run can place the cut 100 after it.
        COkiBench rehearsal("current");
        PrepareSector(rehearsal, abData);
        nCommitMs = rehearsal.NowMs();
    }
    COkiBench bench("current", "powerloss=" + std::to_string(nCommitMs + 100));
    PrepareSector(bench, abData);
    // The clock must match the rehearsal, or the cut would land at a different point in the write.
    ASSERT_EQ(bench.NowMs(), nCommitMs);
    bench.Port().WritePort("dwxv;X;", 7);
    bench.Idle(3000);
    const std::vector<BYTE> abCut = bench.Block(true, 38);
    // The length of the prefix that matches the data. The cut must leave part of the data written
    // and the rest still erased.
    const size_t nWritten = size_t(std::mismatch(abCut.begin(), abCut.end(), abData.begin()).first - abCut.begin());
    EXPECT_GT(nWritten, 0u);
    EXPECT_LT(nWritten, abData.size());
    EXPECT_TRUE(std::all_of(abCut.begin() + std::ptrdiff_t(nWritten), abCut.end(), [](BYTE b) { return b == 0xFF; }));

    // The unit comes back in standby at its application's speed.
    bench.Port().m_nSpeedIndex = 0;
    ASSERT_EQ(bench.Port().ConfigurePort(), 1);
    ASSERT_TRUE(bench.Wait("P1P1\n", 200));
    bench.Port().Delay(4000);
    bench.EnterDebug();
    ASSERT_TRUE(bench.Connect());
    ASSERT_TRUE(bench.Wait("dwbv0\n"));
    // Programming the whole sector again must restore it byte for byte.
    EXPECT_EQ(bench.ProgramBlock(true, 38, abData), COkiBench::BLOCK_WRITTEN);
    EXPECT_EQ(bench.Block(true, 38), abData);
}
