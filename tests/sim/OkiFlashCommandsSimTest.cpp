// The boot loader's flash commands through the debug interpreter's pass-through, in the
// forms the installer sends them.
#include <cstdio>

#include "OkiFixture.h"
#include "link/LinkChecksum.h"

namespace {
// Matches the K/k reply form: eight lowercase hex digits and a newline, so 0x1a gives
// "0000001a\n".
std::string Hex8(uint32_t dw)
{
    char sz[16];
    std::snprintf(sz, sizeof sz, "%08x\n", unsigned(dw));
    return sz;
}

uint32_t SumOf(const std::vector<BYTE>& ab)
{
    // The checksum table is built first, as SendDataFrame does, before LinkChecksum is used.
    BuildLinkChecksumTable();
    return LinkChecksum(ab.data(), ab.size());
}

CUnitMemories WithProtection(const std::string& strScenario, BYTE bSetting)
{
    CUnitMemories memories = BuildScenarioMemories(*FindUnitScenario(strScenario));
    // Byte 0x40 of internal flash is where the protection tests place their setting.
    memories.Put(UM_OKI_INTERNAL_FLASH, 0x40, &bSetting, 1);
    return memories;
}
}  // namespace

// The boot loader as ProgramOKIFlash finds it: the console handed over, "l0", "Z".
class COkiSession {
public:
    // Each step relies on the one before it: connect, hand the console over with "dwbv0", then
    // "l0" and "Z", each acknowledged with a bare newline. A failed ASSERT returns from Open, and
    // the calling test stops on it.
    void Open(std::unique_ptr<COkiBench> pBench)
    {
        m_pBench = std::move(pBench);
        m_pBench->EnterDebug();
        ASSERT_TRUE(m_pBench->Connect());
        ASSERT_TRUE(m_pBench->Wait("dwbv0\n"));
        EXPECT_EQ(Ask("l0\n"), "\n");
        EXPECT_EQ(Ask("Z\n"), "\n");
    }
    void Open(const std::string& strScenario = "current") { Open(std::make_unique<COkiBench>(strScenario)); }
    // The default of 2 bytes and 100 ms fits the "\n" or "!\n" replies of most commands.
    std::string Ask(const std::string& strCommand, int nReplySize = 2, UINT nTimeout = 100)
    {
        return m_pBench->PassAsk(strCommand, nTimeout, nReplySize);
    }
    bool Select(const char* pszSelect) { return m_pBench->PassWait(pszSelect, 200); }
    COkiBench& Bench() { return *m_pBench; }

private:
    std::unique_ptr<COkiBench> m_pBench;
};

TEST(COkiFlashTest, SelectionsAreReadBackInTheirOwnForm)
{
    COkiSession session;
    session.Open();
    struct CSelectCase {
        const char* m_pszSelect;
        bool m_bAcknowledged;
        const char* m_pszQuery;
        const char* m_pszReply;
    };
    // Selections are read back in the %2x form, space-padded: "s c" gives " c" and "S26" gives
    // "26". "S27" and "s-1" are refused, and after "S 8" is accepted, "t" draws "!".
    const CSelectCase aCases[] = {
        {"s c\n", true, "t\n", " c\n"},  {"S 0\n", true, "T\n", " 0\n"},  {"S26\n", true, "T\n", "26\n"},
        {"sff\n", true, "t\n", "ff\n"},  {"S 7\n", true, "T\n", " 7\n"},  {"S27\n", false, "T\n", "!\n"},
        {"s-1\n", false, "t\n", "!\n"},  {"S 8\n", true, "t\n", "!\n"},
    };
    for (const CSelectCase& select : aCases) {
        EXPECT_EQ(session.Select(select.m_pszSelect), select.m_bAcknowledged) << select.m_pszSelect;
        EXPECT_EQ(session.Ask(select.m_pszQuery, 3), select.m_pszReply) << select.m_pszSelect;
    }
    EXPECT_EQ(session.Ask("Z\n"), "\n");
    EXPECT_EQ(session.Ask("T\n", 3), "!\n") << "Z forgets the selection";
}

TEST(COkiFlashTest, ChecksumsAreOfThePresentContent)
{
    COkiSession session;
    session.Open("variant-22");
    const struct {
        const char* m_pszSelect;
        const char* m_pszQuery;
        bool m_bExternal;
        int m_nBlock;
    } aCases[] = {{"S26\n", "K\n", true, 38},
                  {"S 0\n", "K\n", true, 0},
                  {"s c\n", "k\n", false, 12},
                  {"s20\n", "k\n", false, 0x20}};
    for (const auto& block : aCases) {
        ASSERT_TRUE(session.Select(block.m_pszSelect));
        // The reply must equal the checksum of the bench's current bytes for that block; 0x26 is
        // block 38 and 0x20 is block 32.
        EXPECT_EQ(session.Ask(block.m_pszQuery, 9),
                  Hex8(SumOf(session.Bench().Block(block.m_bExternal, block.m_nBlock))))
            << block.m_pszSelect;
    }
    EXPECT_EQ(session.Ask("Z\n"), "\n");
    EXPECT_EQ(session.Ask("k\n", 9), "!\n");
}

TEST(COkiFlashTest, AFrameWithABadChecksumIsRefusedAndNothingIsProgrammed)
{
    COkiSession session;
    session.Open();
    const std::vector<BYTE> abOld = session.Bench().Block(false, 40);
    ASSERT_TRUE(session.Select("s28\n"));
    EXPECT_FALSE(session.Bench().SendBlockFrame(false, SeededBytes(2048, 1), true));
    // With the frame refused, "X" has nothing to program, so the block keeps its old bytes.
    EXPECT_EQ(session.Ask("X\n"), "!\n");
    EXPECT_EQ(session.Bench().Block(false, 40), abOld);
    // At this point no external sector is selected, so the 'W' frame is refused.
    EXPECT_FALSE(session.Bench().SendBlockFrame(true, SeededBytes(8192, 1))) << "no sector selected";
}

TEST(COkiFlashTest, ABlockWrittenThenMatchesItsChecksum)
{
    COkiSession session;
    session.Open();
    struct CBlockCase {
        bool m_bExternal;
        int m_nBlock;
        size_t m_nBytes;
    };
    // One internal block of 2048 bytes and external blocks of 8192 and 65536 bytes are covered.
    // After the write, the second ProgramBlock finds matching checksums and skips.
    for (const CBlockCase& block :
         {CBlockCase{false, 40, 2048}, CBlockCase{true, 3, 8192}, CBlockCase{true, 20, 65536}}) {
        const std::vector<BYTE> abData = SeededBytes(block.m_nBytes, uint32_t(block.m_nBlock));
        EXPECT_EQ(session.Bench().ProgramBlock(block.m_bExternal, block.m_nBlock, abData), COkiBench::BLOCK_WRITTEN);
        EXPECT_EQ(session.Bench().Block(block.m_bExternal, block.m_nBlock), abData);
        EXPECT_EQ(session.Ask(block.m_bExternal ? "K\n" : "k\n", 9), Hex8(SumOf(abData)));
        EXPECT_EQ(session.Bench().ProgramBlock(block.m_bExternal, block.m_nBlock, abData), COkiBench::BLOCK_SKIPPED);
    }
}

// Without "f" first, the frame is taken but "X" answers "!". Each byte then reads back as old AND
// new, so programming can only clear bits.
TEST(COkiFlashTest, ABlockNotErasedFirstDoesNotReadBack)
{
    COkiSession session;
    session.Open();
    const std::vector<BYTE> abOld = session.Bench().Block(false, 40);
    const std::vector<BYTE> abData = SeededBytes(2048, 7);
    ASSERT_TRUE(session.Select("s28\n"));
    ASSERT_TRUE(session.Bench().SendBlockFrame(false, abData));
    EXPECT_EQ(session.Ask("X\n"), "!\n");
    for (size_t i = 0; i < abData.size(); ++i)
        ASSERT_EQ(session.Bench().Block(false, 40)[i], abOld[i] & abData[i]) << i;
}

// The loader does not serve its UART while it programs: what comes meanwhile is lost.
TEST(COkiFlashTest, WhileItProgramsWhatArrivesIsLost)
{
    COkiSession session;
    session.Open();
    ASSERT_TRUE(session.Select("S14\n"));
    ASSERT_EQ(session.Ask("F\n", 2, 6000), "\n");
    ASSERT_TRUE(session.Bench().SendBlockFrame(true, SeededBytes(65536, 3)));
    // "X" sent during the 64 KiB write draws nothing within 20 ms. "T", sent before programming
    // ends, is lost: only the delayed "X" answer, a newline, comes within 300 ms.
    EXPECT_EQ(RawExchange(session.Bench(), "dwxv;X;", 20), "");
    EXPECT_EQ(RawExchange(session.Bench(), "dwxv;T;", 300), "\n") << "X answers once programmed; T went unheard";
    EXPECT_EQ(session.Ask("T\n", 3), "14\n");
}

namespace {
struct CProtectCase {
    const char* m_pszScenario;
    // 0xFF means the scenario's own bytes are used, without WithProtection.
    BYTE m_bSetting;  // written into the internal boot loader, 0xFF to keep the scenario's
    const char* m_pszState;
    bool m_bUnprotects;
    const char* m_pszAfter;
    bool m_bAppBlockErasable;  // after "p0"
    bool m_bLoaderBlockErasable;
};

class COkiProtectTest : public ::testing::TestWithParam<CProtectCase> {};
}  // namespace

TEST_P(COkiProtectTest, ProtectionDecidesWhatMayBeErased)
{
    const CProtectCase& protect = GetParam();
    COkiSession bench;
    if (protect.m_bSetting == 0xFF)
        bench.Open(protect.m_pszScenario);
    else
        bench.Open(std::make_unique<COkiBench>(WithProtection(protect.m_pszScenario, protect.m_bSetting)));
    // "P" reports the state, "p0" tries to clear it, and "P" reports again. Then one erase is
    // tried on internal block 0x40 and one on block 5.
    EXPECT_EQ(bench.Ask("P\n"), protect.m_pszState);
    EXPECT_EQ(bench.Ask("p0\n") == "\n", protect.m_bUnprotects);
    EXPECT_EQ(bench.Ask("P\n"), protect.m_pszAfter);
    ASSERT_TRUE(bench.Select("s40\n"));
    EXPECT_EQ(bench.Ask("f\n", 2, 400) == "\n", protect.m_bAppBlockErasable);
    ASSERT_TRUE(bench.Select("s 5\n"));
    EXPECT_EQ(bench.Ask("f\n", 2, 400) == "\n", protect.m_bLoaderBlockErasable);
}

// Only setting 0 lets block 5 be erased. Setting 1 refuses "p0" and both erases. The "outdated"
// state 2 becomes 3 after "p0".
INSTANTIATE_TEST_SUITE_P(States, COkiProtectTest,
                         ::testing::Values(CProtectCase{"current", 0xFF, "3\n", true, "3\n", true, false},
                                           CProtectCase{"outdated", 0xFF, "2\n", true, "3\n", true, false},
                                           CProtectCase{"current", 1, "1\n", false, "1\n", false, false},
                                           CProtectCase{"current", 0, "0\n", true, "0\n", true, true}));
