// The configurator run against a scripted boot loader, for the words a real one seldom says,
// and the tables the run reads from.
#include <functional>

#include "controllers/ControllerFixture.h"
#include "link/LinkChecksum.h"
#include "processors/Configurator.h"

namespace {
using Match = CScriptedPeer::Match;
// Each scripted reply arrives this many virtual milliseconds after its trigger.
constexpr DWORD kSayAfterMs = 20;
const char kFrameHeader[] = "dwxv;g;";

// What arrived since the last match, leading wake newlines aside, is exactly strCommand.
Match Command(const std::string& strCommand)
{
    // Leading newlines are skipped, and then the rest must equal the command exactly, not merely
    // begin with it: "\n\n?\n" matches "?\n" (start 2, 4 − 2 = 2 characters left).
    return [strCommand](const std::string& strSince) {
        const size_t nStart = strSince.find_first_not_of('\n');
        return nStart != std::string::npos && strSince.size() - nStart == strCommand.size() &&
               strSince.compare(nStart, std::string::npos, strCommand) == 0;
    };
}

bool IsFrame(const std::string& strSince)
{
    const size_t nStart = strSince.find_first_not_of('\n');
    // sizeof counts the terminator (8), so 8 − 3 leaves "dwxv;". The frame itself begins with
    // "g;", so a wrapped frame is "dwxv;" plus CONFIGURATOR_FRAME_BYTES bytes.
    const size_t nWrapped = sizeof kFrameHeader - 3 + CONFIGURATOR_FRAME_BYTES;
    return nStart != std::string::npos && strSince.size() - nStart == nWrapped &&
           strSince.compare(nStart, sizeof kFrameHeader - 1, kFrameHeader) == 0;
}

struct CScriptCase {
    const char* m_pszName;
    int m_nKind;
    // Entry n is said after block n. Once the list runs out, the loader stays silent.
    std::vector<std::string> m_astrAfterBlock;  // what the loader says once each block has played
    int m_nResult;
    const char* m_pszStatus;
    // How many frames the loader is expected to receive.
    int m_nFrames;
    bool m_bRestored;  // the new boot loader started again at the end
};

class CScriptedConfiguratorTest : public CSimPortTest, public ::testing::WithParamInterface<CScriptCase> {
protected:
    void SetUp() override
    {
        CSimPortTest::SetUp();
        // Each OnWhen pairs a match on what arrived with the reply the unit sends back.
        m_unit.OnWhen(Command("?\n"), "!\n");
        m_unit.OnWhen(Command("V\n"), "DVB BOOT GF9452v v0.24\n");
        for (const char* pszCommand : {"dwbv0\n", "dwbv1\n", "dwav0\n", "dwdv0\n", "dwxv;l0;", "dwxv;Z;",
                                       "dwxv;u       0;", "dwxv;l1;", "dwwvB;\n"})
            m_unit.OnWhen(Command(pszCommand), "\n");
        // The "x" command starts the play, so it triggers block 0's words.
        m_unit.OnWhen(AndThen(Command("dwxv;x;"), [this] { SayAfterBlock(0); }), "\n");
        // For VerifyEndsInBlock1, "x" schedules "n\n". The first frame counts 0 and says nothing,
        // and the second counts 1 and schedules the result, leaving m_nFrames at 2.
        m_unit.OnWhen(AndThen(IsFrame,
                              [this] {
                                  // Block 0 plays once "x" has come, the later ones as they come.
                                  if (const int nBlock = m_nFrames++)
                                      SayAfterBlock(nBlock);
                              }),
                      "\n");
    }

    // The side effect runs only on a match, and the match is still reported so the reply is sent.
    static Match AndThen(Match match, std::function<void()> fnThen)
    {
        return [match, fnThen](const std::string& strSince) {
            if (!match(strSince))
                return false;
            fnThen();
            return true;
        };
    }

    void SayAfterBlock(int nBlock)
    {
        const std::vector<std::string>& astrWords = GetParam().m_astrAfterBlock;
        if (size_t(nBlock) < astrWords.size())
            Say(astrWords[size_t(nBlock)]);
    }

    void Say(const std::string& strWords)
    {
        // The reply is scheduled in virtual time rather than sent at once, so it reaches the
        // installer after kSayAfterMs at the installer's baud.
        m_scheduler.After(kSayAfterMs * SIM_NS_PER_MS,
                          [this, strWords] { m_line.SendToInstaller(strWords, m_line.InstallerBaud()); });
    }

    int m_nFrames = 0;
    CRecordingProgress m_progress;
};
}  // namespace

TEST_P(CScriptedConfiguratorTest, TheLoadersWordsDecideTheBlocksAndTheResult)
{
    const CScriptCase& script = GetParam();
    EXPECT_EQ(m_port.ProgramConfigurator(script.m_nKind, &m_strStatus, &m_progress), script.m_nResult);
    EXPECT_EQ(m_strStatus, script.m_pszStatus);
    EXPECT_EQ(m_nFrames, script.m_nFrames);
    EXPECT_EQ(m_unit.Received().find("dwwvB;\n") != std::string::npos, script.m_bRestored);
    EXPECT_FALSE(m_port.IsPortOpen());
    // Progress is expected to stay shown exactly in the runs that never sent "dwwvB;\n".
    EXPECT_EQ(m_progress.m_bShown, !script.m_bRestored);
}

// "n" asks for another block, and "X" is followed by a hexadecimal result line. When "n" asks for
// more blocks than the image holds, the data transfer fails and the boot loader is not restarted.
INSTANTIATE_TEST_SUITE_P(
    Scripts, CScriptedConfiguratorTest,
    ::testing::Values(
        CScriptCase{"VerifyEndsInBlock1", 3, {"n\n", "X\n       0\n"}, 1, "CPLD configurator programmed", 2, true},
        CScriptCase{"BlankLinesAndABareZero", 3, {"\n\nn\n", "\nX\n0\n"}, 1, "CPLD configurator programmed", 2, true},
        CScriptCase{"CodeOne", 1, {"X\n       1\n"}, 0, "CPLD configurator programming failed (error code =0x1)", 1,
                    true},
        CScriptCase{"NoNumber", 1, {"n\n", "X\nzz\n"}, 0, "CPLD configurator programming failed (error code =0xff)",
                    2, true},
        CScriptCase{"NoResultLine", 3, {"X\n"}, 0, "CPLD configurator programming failed", 1, true},
        CScriptCase{"MoreThanTheVerifyImage", 3, {"n\n", "n\n"}, 0, "CPLD configurator data transfer failed", 2,
                    false},
        CScriptCase{"MoreThanTheProgrammingImage", 1, {"n\n", "n\n", "n\n"}, 0,
                    "CPLD configurator data transfer failed", 3, false}),
    [](const ::testing::TestParamInfo<CScriptCase>& param) { return std::string(param.param.m_pszName); });

// Blanks are skipped and the digits read as hex ("1f" gives 0x1f). Anything without a number, even
// an empty line, gives 0xFF.
TEST(ConfiguratorResultCodeTest, ReadsTheLineAsHexadecimal)
{
    const struct {
        const char* m_pszLine;
        unsigned m_nCode;
    } aCases[] = {
        {"       0\n", 0}, {"0\n", 0}, {"       1\n", 1}, {"      1f\n", 0x1f}, {"zz\n", 0xFF}, {"\n", 0xFF}, {"", 0xFF},
    };
    for (const auto& test : aCases)
        EXPECT_EQ(ConfiguratorResultCode(test.m_pszLine), test.m_nCode) << '"' << test.m_pszLine << '"';
}

// Only kinds 1 and 3 name the CPLD, with 3 and 2 progress blocks. Any other kind, including 7,
// falls to the FPGA with none.
TEST(ConfiguratorKindTest, NamesTheDeviceAndItsProgressBlocks)
{
    const struct {
        int m_nKind;
        const char* m_pszDevice;
        int m_nBlocks;
        EProductText m_eCannotConnect;
    } aCases[] = {
        {0, "FPGA", 0, PT_NO_FPGA_CONFIGURATOR}, {1, "CPLD", 3, PT_NO_CPLD_CONFIGURATOR},
        {2, "FPGA", 0, PT_NO_FPGA_CONFIGURATOR}, {3, "CPLD", 2, PT_NO_CPLD_CONFIGURATOR},
        {7, "FPGA", 0, PT_NO_FPGA_CONFIGURATOR},
    };
    for (const auto& test : aCases) {
        const CConfiguratorKind& kind = ConfiguratorKind(test.m_nKind);
        EXPECT_STREQ(kind.m_pszDevice, test.m_pszDevice) << test.m_nKind;
        EXPECT_EQ(kind.m_nProgressBlocks, test.m_nBlocks) << test.m_nKind;
        EXPECT_EQ(kind.m_eCannotConnect, test.m_eCannotConnect) << test.m_nKind;
    }
}

TEST(ConfiguratorFrameTest, CarriesOneBlockAndItsChecksumAndNothingPastTheImage)
{
    // Adding the block index makes block 1 differ from a mere continuation of block 0's pattern.
    std::vector<uint8_t> abImage(2 * CONFIGURATOR_BLOCK_BYTES);
    for (size_t i = 0; i < abImage.size(); ++i)
        abImage[i] = uint8_t(i * 7 + i / CONFIGURATOR_BLOCK_BYTES);
    // The table must be built before LinkChecksum or ConfiguratorFrame uses it.
    BuildLinkChecksumTable();
    const std::vector<uint8_t> abFrame = ConfiguratorFrame(abImage.data(), int(abImage.size()), 1);
    ASSERT_EQ(abFrame.size(), size_t(CONFIGURATOR_FRAME_BYTES));
    EXPECT_EQ(abFrame[0], 'g');
    EXPECT_EQ(abFrame[1], ';');
    EXPECT_TRUE(std::equal(abImage.begin() + CONFIGURATOR_BLOCK_BYTES, abImage.end(), abFrame.begin() + 2));
    const uint32_t dwSum = LinkChecksum(abImage.data() + CONFIGURATOR_BLOCK_BYTES, CONFIGURATOR_BLOCK_BYTES);
    // The block's checksum fills the frame's last four bytes, least significant byte first.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(abFrame[size_t(CONFIGURATOR_FRAME_BYTES - 4 + i)], uint8_t(dwSum >> (8 * i)));
    // Frames past the last block, at a negative index or from a null image are empty.
    EXPECT_TRUE(ConfiguratorFrame(abImage.data(), int(abImage.size()), 2).empty());
    EXPECT_TRUE(ConfiguratorFrame(abImage.data(), int(abImage.size()), -1).empty());
    EXPECT_TRUE(ConfiguratorFrame(nullptr, 0, 0).empty());
}
