// One load to the video processor against a scripted unit: the frames, the start command
// after the first, the handshakes and the result line in all the forms a unit may give.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "controllers/ControllerFixture.h"
#include "link/HardwareFlags.h"
#include "processors/VideoFlash.h"

namespace {
const std::string kUnified = "Video processor unified UC and OSD FLASH";
// 1536 bytes (0x600), small enough to go in one frame.
constexpr int kLength = 1536;
// Virtual-time gap between the scripted lines sent after the start command.
constexpr uint64_t kLineGapNs = 40 * kMsNs;

// The bytes since the last match end with a whole U frame of nLength data bytes.
bool EndsWithFrame(const std::string& strReceived, size_t nLength)
{
    const size_t nAt = strReceived.rfind("dwxv;U");
    // The 5 counts the "dwxv;" prefix. The rest of the frame is the command, the length field, the
    // data and the overhead.
    return nAt != std::string::npos && strReceived.size() - nAt == nLength + VIDEO_FRAME_OVERHEAD + 5;
}

class CVideoLoadTest : public CScriptedUnitTest {
protected:
    void SetUp() override
    {
        CScriptedUnitTest::SetUp();
        m_unit.On("dwbv1\n", "\n");
        for (const char* pszAccepted : {"dwxv;G1;", "dwxv;j;"})
            m_unit.On(pszAccepted, "\n");
        // Any received text that ends in a complete 1536-byte frame is acknowledged with a
        // newline.
        m_unit.OnWhen([](const std::string& str) { return EndsWithFrame(str, kLength); }, "\n");
    }
    // The length accepted, the start command answered at once and the lines after it come
    // one by one, as the unit's work ends.
    void Script(const std::string& strLengthAnswer, const std::string& strStart,
                const std::vector<std::string>& astrAfterStart)
    {
        // The length command carries the length in %8x form, for example "dwxv;L     600;".
        m_unit.On(VideoCommandText("L%8x;", kLength), strLengthAnswer);
        m_unit.OnWhen(
            [this, strStart, astrAfterStart](const std::string& str) {
                // Fires only when the received text ends with the start command. Each following
                // line is then scheduled 40 ms after the previous one (40, 80, ... ms), and the
                // start itself gets an immediate newline.
                if (str.size() < strStart.size() || str.compare(str.size() - strStart.size(), strStart.size(), strStart))
                    return false;
                uint64_t nAtNs = 0;
                for (const std::string& strLine : astrAfterStart) {
                    nAtNs += kLineGapNs;
                    m_scheduler.After(nAtNs, [this, strLine] { m_line.SendToInstaller(strLine, m_line.InstallerBaud()); });
                }
                return true;
            },
            "\n");
    }
    static std::string VideoCommandText(const char* pszFormat, unsigned nValue)
    {
        char szText[32];
        std::snprintf(szText, sizeof szText, pszFormat, nValue);
        return "dwxv;" + std::string(szText);
    }
    int Load(int nTarget, int nAddress)
    {
        return m_port.LoadVideoProcessorImage(nTarget, nAddress, kLength, m_abData.data(), &m_strStatus, &m_progress);
    }
    size_t Count(const std::string& strStart) const
    {
        // Counts the writes that begin with strStart.
        const std::vector<std::string> astrWrites = Writes();
        return size_t(std::count_if(astrWrites.begin(), astrWrites.end(),
                                    [&strStart](const std::string& str) { return str.rfind(strStart, 0) == 0; }));
    }
    size_t FramesSent() const { return Count("dwxv;U"); }

    // Image data: 1536 bytes of 0x5A.
    std::vector<BYTE> m_abData = std::vector<BYTE>(kLength, 0x5A);
    CRecordingProgress m_progress;
};

struct CResultCase {
    const char* m_pszName;
    std::vector<std::string> m_astrAfterStart;
    int m_nResult;
    std::string m_strStatus;
};
void PrintTo(const CResultCase& test, std::ostream* pOut)
{
    *pOut << test.m_pszName;
}
class CVideoLoadResultTest : public CVideoLoadTest, public ::testing::WithParamInterface<CResultCase> {};
}  // namespace

TEST_P(CVideoLoadResultTest, ResultLineDecidesTheLoad)
{
    const CResultCase& test = GetParam();
    // Scripts the unified target's start at address 0.
    Script("\n", "dwxv;Y       0;", test.m_astrAfterStart);
    EXPECT_EQ(Load(VIDEO_TARGET_UNIFIED, 0), test.m_nResult);
    EXPECT_EQ(m_strStatus, test.m_strStatus);
    EXPECT_EQ(FramesSent(), 1u) << "one chunk, never data past the image";
    EXPECT_EQ(m_port.IsPortOpen(), test.m_nResult == 1);
    // The single progress step is reached only when the load succeeds.
    EXPECT_EQ(m_progress.m_nLastPos, test.m_nResult == 1 ? 1 : 0);
}

// After the X line, an eight-character result line of zero means success and another hex value is
// reported as the error code. Blank lines are skipped. A short line or one without a number
// reports 0xff, and no result line gives a plain failure. An "n" request after the only chunk
// fails the load.
INSTANTIATE_TEST_SUITE_P(
    Lines, CVideoLoadResultTest,
    ::testing::Values(
        CResultCase{"padded_zero", {"X\n", "       0\n"}, 1, kUnified},
        CResultCase{"blank_lines_skipped", {"\n", "\n", "X\n", "       0\n"}, 1, kUnified},
        CResultCase{"short_zero", {"X\n", "0\n"}, 0, kUnified + " programming failed (error code =0xff)"},
        CResultCase{"error_code", {"X\n", "      2a\n"}, 0, kUnified + " programming failed (error code =0x2a)"},
        CResultCase{"long_without_number", {"X\n", "   none\n"}, 0, kUnified + " programming failed (error code =0xff)"},
        CResultCase{"no_result", {"X\n"}, 0, kUnified + " programming failed"},
        CResultCase{"more_asked_after_last_chunk", {"n\n", "X\n", "       0\n"}, 0,
                    kUnified + " programming failed: more data asked for than the image holds"}),
    [](const ::testing::TestParamInfo<CResultCase>& param) { return std::string(param.param.m_pszName); });

TEST_F(CVideoLoadTest, RefusedLengthEndsBeforeAnyData)
{
    // A "!" reply to the length command stops the load before any frame is sent.
    Script("!\n", "dwxv;Y       0;", {});
    EXPECT_EQ(Load(VIDEO_TARGET_UNIFIED, 0), 0);
    EXPECT_EQ(m_strStatus, "Error loader won't accept upload length");
    EXPECT_EQ(FramesSent(), 0u);
    EXPECT_FALSE(m_port.IsPortOpen());
}

TEST_F(CVideoLoadTest, ProgrammerBootModeAndResetFollowTheBoardsFlags)
{
    struct CFlagCase {
        uint16_t m_wFlags;
        size_t m_nBootModes;
        size_t m_nResets;
    };
    // Each case gives the hardware flags and how many boot-mode and reset commands the programmer
    // load must send.
    const CFlagCase aCases[] = {
        {HWF_GF9452V | HWF_NEEDS_NEW_LOADER | HWF_NEW_LOADER, 1, 1},
        {HWF_GF9452 | HWF_NEEDS_NEW_LOADER, 0, 0},  // the old boot loader still runs
        {HWF_GF9351, 1, 1},
        {0, 0, 1},
    };
    // Scripts the programmer's start command at 0x800.
    Script("\n", "dwxv;z     800;", {"X\n", "       0\n"});
    for (const CFlagCase& test : aCases) {
        // The counts are taken before each case, so the checks compare only that case's writes.
        const size_t nBootModes = Count("dwxv;G1;"), nResets = Count("dwxv;j;");
        m_port.m_wHardwareFlags = test.m_wFlags;
        // Each load closes the port, so it is reopened with the new flags.
        ASSERT_TRUE(m_port.ReopenPort(&m_strStatus));
        EXPECT_EQ(Load(VIDEO_TARGET_PROGRAMMER, int(VIDEO_PROGRAMMER_ADDRESS)), 1) << m_strStatus;
        EXPECT_EQ(m_strStatus, "Video processor uC RAM");
        EXPECT_EQ(Count("dwxv;G1;") - nBootModes, test.m_nBootModes) << test.m_wFlags;
        EXPECT_EQ(Count("dwxv;j;") - nResets, test.m_nResets) << test.m_wFlags;
    }
}

TEST_F(CVideoLoadTest, FrameCarriesLengthDataAndLinkChecksum)
{
    // The same frame is scripted to be accepted once and refused afterwards.
    m_unit.On("\x3b\x59\xb2\x9f", "\n", 0, 1);
    m_unit.On("\x3b\x59\xb2\x9f", "!\n");
    const BYTE abData[] = {'a', 'b', 'c'};
    EXPECT_EQ(m_port.UploadVideoBlock(3, abData), 1);
    // The frame holds the prefix, U, the length in %8x form, ';', the data, then four link
    // checksum bytes.
    EXPECT_EQ(Writes().back(), std::string("dwxv;U       3;abc\x3b\x59\xb2\x9f"));
    EXPECT_EQ(m_port.UploadVideoBlock(3, abData), 0) << "refused";
}

TEST(VideoFlashTest, BlockChecksumCountsMissingBytesAsErased)
{
    struct CChecksumCase {
        std::vector<BYTE> m_abData;
        int m_nOffset;
        uint16_t m_wChecksum;
    };
    // 512 little-endian words of 0x0201, filling two 512-byte blocks.
    std::vector<BYTE> abWords(1024);
    for (size_t i = 0; i < abWords.size(); i += 2) {
        abWords[i] = 0x01;
        abWords[i + 1] = 0x02;
    }
    // A block sums 256 words from the offset in 16 bits, and missing bytes count as 0xFF. For
    // example, 256 × 0x0201 = 0x20100, which truncates to 0x0100. In the last case, 0xFF01 plus
    // 255 × 0xFFFF = 0xFFFE02, which truncates to 0xFE02.
    const CChecksumCase aCases[] = {
        {abWords, 0, 0x0100},                       // 256 x 0x0201
        {abWords, 512, 0x0100},
        {std::vector<BYTE>(512, 0xFF), 0, 0xFF00},  // an erased block
        {{0x01, 0x00}, 0, 0xFF02},                  // 1 + 255 x 0xFFFF
        {{0x01}, 0, 0xFE02},                        // 0xFF01 + 255 x 0xFFFF
    };
    for (const CChecksumCase& test : aCases)
        EXPECT_EQ(VideoBlockChecksum(test.m_abData.data(), int(test.m_abData.size()), test.m_nOffset), test.m_wChecksum)
            << test.m_abData.size() << " bytes from " << test.m_nOffset;
}

TEST(VideoFlashTest, OnlyTheProgrammerAndTheUnifiedFlashHaveImages)
{
    struct CTargetCase {
        int m_nTarget;
        const char* m_pszStart;  // null: no target
        DWORD m_dwAddress;
    };
    // Only targets 10 and 11 resolve: 10 starts with "z" at 0x800 and 11 with "Y" at 0. The other
    // targets return null.
    const CTargetCase aCases[] = {
        {10, "z%8x\n", 0x800}, {11, "Y%8x\n", 0}, {2, nullptr, 0}, {7, nullptr, 0}, {22, nullptr, 0},
    };
    for (const CTargetCase& test : aCases) {
        const CVideoTarget* pTarget = FindVideoTarget(test.m_nTarget);
        ASSERT_EQ(pTarget != nullptr, test.m_pszStart != nullptr) << test.m_nTarget;
        if (pTarget) {
            EXPECT_STREQ(pTarget->m_pszStartFormat, test.m_pszStart);
            EXPECT_EQ(pTarget->m_dwAddress, test.m_dwAddress);
        }
    }
}
