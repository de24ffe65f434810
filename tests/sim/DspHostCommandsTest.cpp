// The DSP module's host port as the controller passes it on: identification per scenario,
// the fill echo, reads, checksums, reset and the replies to what the module cannot run.
#include "DspHostFixture.h"

#include <cstdio>

#include "link/LinkChecksum.h"
#include "sim/DspFlash.h"

namespace {
struct CIdentityCase {
    const char* m_pszScenario;
    bool m_bDebug;  // sent through the debug interpreter
    const char* m_pszLine;
    const char* m_pszReply;
};

const CIdentityCase g_aIdentityCases[] = {
    {"current", false, "s281fff5000000\n", "000720\n"},
    {"current", true, "ds281fff5000000\n", "000720\n"},
    {"current", true, "dq281fff5000000\n", "000720\n"},
    {"current", true, "dn281fff5000000\n", "0\n"},
    {"current", false, "m281fff5000000\n", "0\n"},
    {"current", true, "ds3840001ff1003000000\n", "300105\n"},
    {"outdated", true, "ds281fff5000000\n", "000720\n"},
    {"other-model", false, "q281fff5000000\n", "000720\n"},
    {"dsp56367", true, "ds281fff5000000\n", "000367\n"},
    {"dsp56367", false, "s3840001ff1003000000\n", "2f0206\n"},
    {"dsp56367", true, "dq281fff5000000\n", "0\n"},
    {"current", true, "dla4fe\n", "\n"},
    {"current", false, "dlo401\n", "\n"},
};

void PrintTo(const CIdentityCase& identity, std::ostream* pOut)
{
    *pOut << identity.m_pszScenario << (identity.m_bDebug ? " debug " : " application ") << identity.m_pszLine;
}

std::string Hex(const char* pszFormat, uint32_t dw)
{
    char sz[16];
    std::snprintf(sz, sizeof sz, pszFormat, unsigned(dw));
    return sz;
}
}  // namespace

class CDspIdentityTest : public CUnitBenchTest, public ::testing::WithParamInterface<CIdentityCase> {};

TEST_P(CDspIdentityTest, TheCoreAnswersWithTheModulesWords)
{
    const CIdentityCase& identity = GetParam();
    StartScenario(identity.m_pszScenario);
    if (identity.m_bDebug) {
        ASSERT_EQ(Exchange("S3478.9\n"), "\n");
    }
    EXPECT_EQ(Exchange(identity.m_pszLine), identity.m_pszReply);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CDspIdentityTest, ::testing::ValuesIn(g_aIdentityCases));

TEST_F(CDspBenchTest, AModuleOffOrStartingAnswersZeroAndComesUpWithClearedRam)
{
    StartScenario("current");
    ExpectReplies({
        {"s3c50001001000abcdef\n", "001000\n"},
        {"s3850001001000000000\n", "abcdef\n"},
        {"P1P0\n", "\n"},
        {"s281fff5000000\n", "0\n"},
        {"st\n", "0\n"},
        {"P1P1\n", "\n"},
        {"s281fff5000000\n", "0\n"},
    });
    m_pBench->Wait(3500);
    ExpectReplies({{"s281fff5000000\n", "000720\n"}, {"s3850001001000000000\n", "000000\n"}});
}

TEST_F(CDspBenchTest, NoModuleFittedAnswersZero)
{
    CUnitMemories memories = ScenarioMemories("current");
    const BYTE bNoModule = 1;
    memories.Put(UM_HARDWARE, UNIT_HW_DSP_KIND, &bNoModule, 1);
    StartWith(memories);
    ExpectReplies({{"s281fff5000000\n", "0\n"}, {"sz2100000001001\n", "0\n"}});
}

namespace {
// In order: later rows read what earlier ones wrote.
const std::vector<CDspReply> g_aDebugCases = {
    {"ds3c50001001000abcdef\n", "001000\n"},  // one word: its address comes back
    {"ds3850001001000000000\n", "abcdef\n"},
    {"ds4c50002001001111111222222\n", "111111\n"},
    {"dS3850001001002000000\n", "Invalid Command\n"},
    {"dq3850001001002000000\n", "000000\n"},  // core 1 has RAM of its own
    {"ds3860001001002000000\n", "000000\n"},  // and so has Y
    {"ds3850001001002000000\n", "222222\n"},
    {"ds3c50001210000000000\n", "210000\n"},  // the flash ignores a bus write
    {"ds3850001210000000000\n", "aa55aa\n"},
    {"dst\n", "5\n"},
    {"dsu8\n", "\n"},
    {"dqt\n", "5\n"},
    // what the module cannot run
    {"ds2900000000000\n", "e00001\n"},
    {"ds3850002001000000000\n", "e00002\n"},
    {"ds3c70001001000123456\n", "e00002\n"},
    {"ds3c50002001000123456\n", "e00002\n"},
    {"ds1c50000\n", "e00002\n"},
    {"ds3850001300000000000\n", "e00003\n"},
    {"ds4c50002007fff123456123456\n", "e00003\n"},  // the second word is past X RAM
    {"ds3850001007fff000000\n", "000000\n"},        // and the first was not written either
    {"dsz0080000000011\n", "e00003\n"},
    {"dsz0010000000013\n", "e00002\n"},
    {"dsz0070010010001\n", "e00003\n"},  // runs out of X RAM
    {"ds5c50003000101000000210000000000\n", "210000\n"},
    {"ds4c40002000048000500400000\n", "000500\n"},
    {"ds3850001000101000000\n", "e00003\n"},  // a block of no words ends the write at once
    // what the controller does not pass on
    {"ds3c5000100100012345\n", "Invalid Command\n"},
    {"ds3c50001001000g23456\n", "Invalid Command\n"},
    {"ds0\n", "Invalid Command\n"},
    {"ds\n", "Invalid Command\n"},
    {"dst5\n", "Invalid Command\n"},
    {"dsu\n", "Invalid Command\n"},
    {"dsu88\n", "Invalid Command\n"},
    {"dsz0010000000\n", "Invalid Command\n"},
    {"dlx123\n", "Invalid Command\n"},
    {"dla4f\n", "Invalid Command\n"},
};
}  // namespace

class CDspCommandsTest : public CDspBenchTest {
protected:
    void SetUp() override
    {
        StartScenario("current");
        ASSERT_EQ(Exchange("S3478.9\n"), "\n");
        BuildLinkChecksumTable();
    }
};

TEST_F(CDspCommandsTest, RepliesInTurn)
{
    ExpectReplies(g_aDebugCases);
}

TEST_F(CDspCommandsTest, ThirteenWordFillEchoesItsSecondToLastWordAndSumsAsTheLinkChecksum)
{
    std::vector<BYTE> abWords;
    std::string strLine = "dsfc5000d001000";
    for (uint32_t i = 0; i < 13; ++i) {
        const uint32_t dw = 0xA00000 + i * 0x10203;
        strLine += Hex("%06x", dw);
        abWords.insert(abWords.end(), {BYTE(dw), BYTE(dw >> 8), BYTE(dw >> 16), 0});
    }
    EXPECT_EQ(Exchange(strLine + "\n"), Hex("%06x\n", 0xA00000 + 11 * 0x10203));
    EXPECT_EQ(Exchange("dsz00100000000d1\n"), Hex("%08x\n", LinkChecksum(abWords.data(), abWords.size())));
    EXPECT_EQ(Exchange("dsz0010000000001\n"), "fb3ee248\n");
}

TEST_F(CDspCommandsTest, FlashChecksumIsTheLinkChecksumOfTheImageWords)
{
    const std::vector<BYTE> abImage = FirmwareImage(SF_RELEASE_309, IMG_DSP_CORE1);
    EXPECT_EQ(Exchange("dsz2600000001001\n"), Hex("%08x\n", LinkChecksum(abImage.data(), 0x100 * 4)));
    // 16896 words take the core a while; the installer allows words / 7 + 2000 ms
    EXPECT_EQ(Exchange("dsz2600000042001\n", 100), Hex("%08x\n", LinkChecksum(abImage.data(), abImage.size())));
}

TEST_F(CDspBenchTest, TheApplicationRefusesAMalformedDspLineAsAnyOther)
{
    StartScenario("current");
    ExpectReplies({{"s3c5000100100012345\n", "Unknown command\n"}, {"sz21000000010\n", "Unknown command\n"}});
}
