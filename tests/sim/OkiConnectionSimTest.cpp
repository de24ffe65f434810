// The video board's boot loader reached as the installer reaches it: the debug interpreter's
// set-up, the banner, the reset sequence, the console handed over, the new boot loader.
#include <algorithm>

#include "OkiFixture.h"
#include "link/HardwareFlags.h"

namespace {
// Each case gives the banner the internal boot loader shows, whether HWF_NEEDS_NEW_LOADER follows
// from it, and which of the HWF_GF9452 and HWF_GF9452V bits it leaves set.
struct CBoardCase {
    const char* m_pszScenario;
    const char* m_pszBanner;  // of the internal boot loader
    bool m_bNeedsNewLoader;
    uint16_t m_wChip;
};

class COkiHandOverTest : public ::testing::TestWithParam<CBoardCase> {};
}  // namespace

// The banner read before the reset has to fail, which shows that the reset sequence, not the
// set-up, brings the boot loader to the console.
TEST_P(COkiHandOverTest, TheResetSequenceBringsTheInternalBootLoader)
{
    const CBoardCase& board = GetParam();
    COkiBench bench(board.m_pszScenario);
    bench.EnterDebug();
    ASSERT_EQ(bench.Port().CheckConnectTo(7), 1);
    ASSERT_EQ(bench.Port().m_nPortState, PORT_STATE_DEBUG);
    std::string strBanner;
    ASSERT_TRUE(bench.SetUp());
    EXPECT_FALSE(bench.ReadBanner(&strBanner)) << "the application leaves the console alone: " << strBanner;
    const std::string strReset = bench.ResetSequence();
    // rfind from position 0 can only match at the start, so this is a prefix test: the collected
    // replies, led by the one to "dR0", must open with "!\n".
    EXPECT_EQ(strReset.rfind("!\n", 0), 0u) << "the prompt ends the reset's wait: " << strReset;
    ASSERT_TRUE(bench.ReadBanner(&strBanner));
    EXPECT_EQ(strBanner, std::string(board.m_pszBanner) + "\n");
    const uint16_t wFlags = bench.Port().m_wHardwareFlags;
    EXPECT_EQ((wFlags & HWF_NEEDS_NEW_LOADER) != 0, board.m_bNeedsNewLoader);
    // Both chip bits are masked together, so a "GF9452v" banner must leave exactly HWF_GF9452V and
    // not both bits.
    EXPECT_EQ(wFlags & (HWF_GF9452 | HWF_GF9452V), board.m_wChip);
    // None of these banners holds "EXT", so HWF_NEW_LOADER stays clear.
    EXPECT_EQ(wFlags & HWF_NEW_LOADER, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, COkiHandOverTest,
    ::testing::Values(CBoardCase{"current", "DVB BOOT GF9452v v0.24", false, HWF_GF9452V},
                      CBoardCase{"outdated", "DVB BOOT GF9452v v0.19", true, HWF_GF9452V},
                      CBoardCase{"variant-22", "DVB BOOT GF9452 v0.24", true, HWF_GF9452},
                      CBoardCase{"variant-24", "DVB BOOT GF9452v v0.24", false, HWF_GF9452V},
                      CBoardCase{"other-model", "DVB BOOT GF9452v v0.24", false, HWF_GF9452V}),
    [](const ::testing::TestParamInfo<CBoardCase>& param) {
        // Test names accept only letters, digits and '_', so "variant-22" becomes "variant_22".
        std::string strName = param.param.m_pszScenario;
        std::replace(strName.begin(), strName.end(), '-', '_');
        return strName;
    });

// Each test reaches the boot loader through a full hand-over with reset. Raw reads for a fixed
// window rather than a reply size, so extra or missing bytes show up in the comparison.
class COkiConnectionTest : public ::testing::Test {
protected:
    void Reach(const std::string& strScenario)
    {
        m_pBench = std::make_unique<COkiBench>(strScenario);
        m_pBench->EnterDebug();
        ASSERT_TRUE(m_pBench->HandOver(true));
    }
    std::string Raw(const std::string& strBytes, uint64_t nMs = 50) { return RawExchange(*m_pBench, strBytes, nMs); }

    std::unique_ptr<COkiBench> m_pBench;
};

// Once "dwbv0" hands the console over, "?" gets the loader's "!" prompt, "V" gets its banner, and
// CheckConnectTo reports the boot loader state; "dx" is still answered with only a newline.
TEST_F(COkiConnectionTest, TheHandedOverConsoleAnswersAsTheBootLoader)
{
    Reach("current");
    CSerialPort& port = m_pBench->Port();
    ASSERT_TRUE(m_pBench->Wait("dwbv0\n"));
    EXPECT_EQ(Raw("?\n"), "!\n");
    EXPECT_EQ(Raw("V\n"), "DVB BOOT GF9452v v0.24\n");
    ASSERT_EQ(port.CheckConnectTo(7), 1);
    EXPECT_EQ(port.m_nPortState, PORT_STATE_BOOT_LOADER);
    EXPECT_EQ(Raw("dx\n", 3000), "\n") << "the interpreter's own commands stay its own";
}

// "dwbv1" takes the console back, and "?" then draws the interpreter's "Invalid Command". After
// "dwbv0", a gap of about 4000 ms since the last use keeps the hand-over, while the 5100 ms window
// of the previous Raw lets it lapse back to the debug state.
TEST_F(COkiConnectionTest, TheConsoleComesBackWhenTakenOrLeftAlone)
{
    Reach("current");
    ASSERT_TRUE(m_pBench->Wait("dwbv0\n"));
    ASSERT_TRUE(m_pBench->Wait("dwbv1\n"));
    EXPECT_EQ(Raw("?\n"), "Invalid Command\n");
    ASSERT_TRUE(m_pBench->Wait("dwbv0\n"));
    EXPECT_EQ(Raw("?\n", 4000), "!\n");
    EXPECT_EQ(Raw("?\n", 5100), "!\n") << "each use keeps it handed over";
    EXPECT_EQ(Raw("?\n"), "Invalid Command\n");
    ASSERT_EQ(m_pBench->Port().CheckConnectTo(7), 1);
    EXPECT_EQ(m_pBench->Port().m_nPortState, PORT_STATE_DEBUG);
}

// For each "dwwv…;" the newline comes first, then the loader's answer: "!" for "b", "q" and "l7",
// a bare newline for "l0". Without the closing ';' the whole line draws "Invalid Command".
TEST_F(COkiConnectionTest, ABootLoaderReachedIsFoundAgainWithoutAReset)
{
    Reach("outdated");
    EXPECT_TRUE(m_pBench->HandOver(false));
    EXPECT_EQ(Raw("dwwvb;\n"), "\n!\n");
    EXPECT_EQ(Raw("dwwvq;\n"), "\n!\n") << "a command it does not know gets the prompt";
    EXPECT_EQ(Raw("dwwvl7;\n"), "\n!\n");
    EXPECT_EQ(Raw("dwwvl0;\n"), "\n\n");
    EXPECT_EQ(Raw("dwwvV\n"), "Invalid Command\n") << "no closing semicolon";
}

// Without a set-up break the reset lines act alone. Held by "dR3", the board gives no prompt.
// Released by "dR0", it prompts once within 1000 ms, after which "dwwvb;" no longer reaches a
// loader.
TEST_F(COkiConnectionTest, WithoutABreakTheApplicationStartsAndLeavesTheConsoleAlone)
{
    m_pBench = std::make_unique<COkiBench>("current");
    m_pBench->EnterDebug();
    ASSERT_TRUE(m_pBench->SetUp());
    EXPECT_EQ(Raw("dR3\n"), "\n");
    EXPECT_EQ(Raw("dwwvb;\n"), "\n") << "held in reset";
    EXPECT_EQ(Raw("dR0\n", 1000), "\n!\n");
    EXPECT_EQ(Raw("dwwvb;\n"), "\n") << "the moment for a break has passed";
    EXPECT_EQ(Raw("dRx\n"), "Invalid Command\n");
}

// After "P1P0" is acknowledged at the application's speed, nothing answers and the reset commands
// give only newlines. After "P1P1" and 4000 ms, the board is in its application, so only a
// hand-over with reset finds the loader.
TEST_F(COkiConnectionTest, TheBoardFollowsTheMainSupply)
{
    Reach("current");
    m_pBench->LeaveDebug();
    ASSERT_TRUE(m_pBench->Wait("P1P0\n", 200));
    m_pBench->EnterDebug();
    EXPECT_EQ(Raw("dwwvV;\n"), "\n") << "no supply, no answer";
    EXPECT_EQ(Raw("dR3\n"), "\n");
    EXPECT_EQ(Raw("dR0\n", 500), "\n");
    m_pBench->LeaveDebug();
    ASSERT_TRUE(m_pBench->Wait("P1P1\n", 200));
    m_pBench->EnterDebug();
    m_pBench->Port().Delay(4000);
    EXPECT_FALSE(m_pBench->HandOver(false)) << "it came up into its application";
    EXPECT_TRUE(m_pBench->HandOver(true));
}

namespace {
// m_nSpoiltAt is an offset into m_eSpoilt; with UM_COUNT nothing is changed and the offset is
// ignored.
struct CNewLoaderCase {
    const char* m_pszScenario;
    EUnitMemory m_eSpoilt;  // one byte changed there, UM_COUNT for none
    size_t m_nSpoiltAt;
    const char* m_pszBanner;  // asked for after "dwwvB;"
};

class COkiNewLoaderTest : public ::testing::TestWithParam<CNewLoaderCase> {};
}  // namespace

TEST_P(COkiNewLoaderTest, StartsOnlyWhatTheLoadTableVouchesFor)
{
    const CNewLoaderCase& loader = GetParam();
    CUnitMemories memories = BuildScenarioMemories(*FindUnitScenario(loader.m_pszScenario));
    if (loader.m_eSpoilt != UM_COUNT) {
        // XOR with 0x10 flips one bit, so the byte always differs from before: 0xFF becomes 0xEF.
        const BYTE bSpoilt = BYTE(memories.At(loader.m_eSpoilt, loader.m_nSpoiltAt) ^ 0x10);
        memories.Put(loader.m_eSpoilt, loader.m_nSpoiltAt, &bSpoilt, 1);
    }
    COkiBench bench(memories);
    bench.EnterDebug();
    ASSERT_TRUE(bench.HandOver(true));
    const std::string strBanner = bench.StartNewLoader();
    EXPECT_EQ(strBanner, std::string("\n") + loader.m_pszBanner + "\n");
    // Parsing the banner sets HWF_NEW_LOADER exactly when it holds "EXT": set for the v0.27
    // banner, clear for the v0.24 and v0.19 ones.
    ASSERT_EQ(bench.Port().ParseBootBanner(strBanner), 1);
    EXPECT_EQ((bench.Port().m_wHardwareFlags & HWF_NEW_LOADER) != 0, strBanner.find("EXT") != std::string::npos);
}

// variant-22 untouched starts the v0.27 "EXT" loader. A byte changed at external offset 5 or
// 0x1F0000+20000, or at internal 12*2048+7, leaves the v0.24 internal banner. One at
// 0x1F0000+30000 still starts v0.27.
INSTANTIATE_TEST_SUITE_P(
    Tables, COkiNewLoaderTest,
    ::testing::Values(CNewLoaderCase{"variant-22", UM_COUNT, 0, "DVB BOOT EXT GF9452v v0.27"},
                      CNewLoaderCase{"variant-22", UM_OKI_EXTERNAL_FLASH, 5, "DVB BOOT GF9452 v0.24"},
                      CNewLoaderCase{"variant-22", UM_OKI_EXTERNAL_FLASH, 0x1F0000 + 20000, "DVB BOOT GF9452 v0.24"},
                      CNewLoaderCase{"variant-22", UM_OKI_INTERNAL_FLASH, 12 * 2048 + 7, "DVB BOOT GF9452 v0.24"},
                      CNewLoaderCase{"variant-22", UM_OKI_EXTERNAL_FLASH, 0x1F0000 + 30000,
                                     "DVB BOOT EXT GF9452v v0.27"},
                      CNewLoaderCase{"current", UM_COUNT, 0, "DVB BOOT GF9452v v0.24"},
                      CNewLoaderCase{"outdated", UM_COUNT, 0, "DVB BOOT GF9452v v0.19"}));

namespace {
struct CRegisterCase {
    const char* m_pszScenario;
    // The replies are in the order ReadsVariant24 makes its reads, each with its leading and
    // trailing newline.
    const char* m_apszReplies[4];  // to h90ff, h92ff, hb2ea, hb2eb
    bool m_bVariant24;
};

class COkiRegisterTest : public ::testing::TestWithParam<CRegisterCase> {};
}  // namespace

// The reads the installer makes to tell a variant-24 board from a variant-23 one.
TEST_P(COkiRegisterTest, TheRegistersTellTheVariant)
{
    const CRegisterCase& board = GetParam();
    COkiBench bench(board.m_pszScenario);
    bench.EnterDebug();
    ASSERT_TRUE(bench.HandOver(true));
    std::string astrReplies[4];
    EXPECT_EQ(bench.ReadsVariant24(&astrReplies), board.m_bVariant24);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(astrReplies[i], board.m_apszReplies[i]) << i;
    // An "h" read that is too short draws the prompt, while a four-digit one gets "ff".
    EXPECT_EQ(bench.Ask("dwwvh9;\n", 50, 4, 0, 0), "\n!\n");
    EXPECT_EQ(bench.Ask("dwwvh1234;\n", 50, 4, 0, 0), "\nff\n") << "nothing decodes it";
}

INSTANTIATE_TEST_SUITE_P(Boards, COkiRegisterTest,
                         ::testing::Values(CRegisterCase{"variant-24", {"\nc2\n", "\n00\n", "\n40\n", "\n12\n"}, true},
                                           CRegisterCase{"current", {"\nc2\n", "\nc2\n", "\n51\n", "\n07\n"}, false},
                                           CRegisterCase{
                                               "variant-22", {"\nc1\n", "\nc1\n", "\n00\n", "\n00\n"}, false}));
