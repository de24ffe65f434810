// One block through the staging buffer into the DSP flash, on a scripted unit: the result
// and message of each way it can end, and how often each step was sent.
#include <gtest/gtest.h>

#include <cstdio>

#include "DspScriptedFixture.h"
#include "link/LinkChecksum.h"
#include "processors/DspFlash.h"

namespace {
// The block's flash address, which every failure message prints as 0x210000.
constexpr int kBlockAddress = 0x210000;
const uint32_t kWord = 0x123456;
// The fill line's echo is the reply the test scripts for this command; "1000\n" is the reply that
// counts as a good fill in the cases below.
const std::string kFill = "ds3c50001001000123456\n";  // one word: its echo is the address
const std::string kRamSum = "dsz0010000000011\n";
const std::string kWriteParameters = "ds5c50003000101000000210000000001\n";
const std::string kWriteStart = "ds4c40002000048000500400000\n";
const std::string kPoll = "ds3850001000101000000\n";
const std::string kFlashSum = "dsz2100000000011\n";
// This is a marker, not a reply: Answers compares each scripted reply with it by value and sends
// SumLine() in its place.
const char* const kRight = "right";  // the checksum of the word

// Each reply list scripts one step of the block, and its last entry keeps answering after the
// earlier ones are used. m_nFills and m_nWrites are how many times the fill line and the
// write-start line reached the port.
struct CBlockCase {
    const char* m_pszName;
    std::vector<std::string> m_astrFillEchoes;
    std::vector<std::string> m_astrPolls;
    std::vector<std::string> m_astrFlashSums;
    int m_nResult;
    const char* m_pszStatus;  // null: unchanged
    size_t m_nFills;
    size_t m_nWrites;
};

// In WrittenOnTheLastAttempt, three wrong flash sums and then the right one give four write starts
// but one fill, so a verify retry re-sends the write without refilling the buffer. A poll or flash
// sum that stays wrong gives up after four write starts. A fill echo that stays wrong gives twelve
// fills and no write at all.
const CBlockCase kBlockCases[] = {
    {"Written", {"1000\n"}, {"1\n"}, {kRight}, DSP_BLOCK_WRITTEN, nullptr, 1, 1},
    {"WrittenOnTheLastAttempt", {"1000\n"}, {"1\n"}, {"0\n", "0\n", "0\n", kRight}, DSP_BLOCK_WRITTEN, nullptr, 1, 4},
    {"FillEchoedLate", {"0\n", "0\n", "0\n", "1000\n"}, {"1\n"}, {kRight}, DSP_BLOCK_WRITTEN, nullptr, 4, 1},
    {"UploadFailure", {"0\n"}, {"1\n"}, {kRight}, DSP_BLOCK_UPLOAD_FAILED,
     "DSP FLASH upload failure at address 0x210000...Installation failed", 12, 0},
    {"WriteFailure", {"1000\n"}, {"0\n"}, {kRight}, DSP_BLOCK_WRITE_FAILED,
     "DSP FLASH write failure at address 0x210000...Installation failed", 1, 4},
    {"VerifyFailure", {"1000\n"}, {"1\n"}, {"0\n"}, DSP_BLOCK_VERIFY_FAILED,
     "DSP FLASH verify failure at address 0x210000...Installation failed", 1, 4},
};

class CDspBlockScriptTest : public CDspHostTest {
protected:
    // The last reply of a list serves every later command.
    void Answers(const std::string& strCommand, const std::vector<std::string>& astrReplies)
    {
        // Every reply but the last is limited to one use (count 1), and the last has no limit
        // (-1), so later retries keep getting it.
        for (size_t i = 0; i < astrReplies.size(); ++i) {
            const std::string strReply = astrReplies[i] == kRight ? SumLine() : astrReplies[i];
            Rule("debug", kAnyBaud, strCommand, strReply, "", i + 1 < astrReplies.size() ? 1 : -1);
        }
    }
    static std::string SumLine()
    {
        char sz[16];
        // Eight lowercase hex digits and a newline, which fits the 16-byte buffer with its
        // terminator. It is the checksum of kWord alone, because every scripted block holds that
        // single word.
        std::snprintf(sz, sizeof sz, "%08x\n", unsigned(DspWordsChecksum(&kWord, 1)));
        return sz;
    }
};

class CDspFlashBlockTest : public CDspBlockScriptTest, public ::testing::WithParamInterface<CBlockCase> {};
}  // namespace

TEST_P(CDspFlashBlockTest, EndsWithItsResultMessageAndPort)
{
    const CBlockCase& c = GetParam();
    Answers(kFill, c.m_astrFillEchoes);
    Answers(kRamSum, {kRight});
    Answers(kWriteParameters, {"210000\n"});
    Answers(kWriteStart, {"500\n"});
    Answers(kPoll, c.m_astrPolls);
    Answers(kFlashSum, c.m_astrFlashSums);
    // One word is programmed, so the right RAM and flash sums are both SumLine().
    EXPECT_EQ(m_port.ProgramDSPFlashBlock(kBlockAddress, 1, &kWord, &m_strStatus), c.m_nResult);
    // On success the status text must be left exactly as the fixture set it.
    EXPECT_EQ(m_strStatus, c.m_pszStatus != nullptr ? c.m_pszStatus : DSP_STATUS_BEFORE);
    // Any failure leaves the port closed, and only a written block keeps it open.
    EXPECT_EQ(m_port.IsPortOpen(), c.m_nResult == DSP_BLOCK_WRITTEN);
    EXPECT_EQ(Count(kFill), c.m_nFills);
    EXPECT_EQ(Count(kWriteStart), c.m_nWrites);
}

// Each case is named by its m_pszName, so the names in kBlockCases must stay unique.
INSTANTIATE_TEST_SUITE_P(Cases, CDspFlashBlockTest, ::testing::ValuesIn(kBlockCases),
                         [](const auto& testCase) { return std::string(testCase.param.m_pszName); });

TEST_F(CDspHostTest, ABlockLargerThanTheStagingBufferIsNotSent)
{
    // One word more than DSP_BLOCK_WORDS is enough to have the block refused.
    const std::vector<uint32_t> adwWords(DSP_BLOCK_WORDS + 1, kWord);
    EXPECT_EQ(m_port.ProgramDSPFlashBlock(kBlockAddress, int(adwWords.size()), adwWords.data(), &m_strStatus),
              DSP_BLOCK_UPLOAD_FAILED);
    EXPECT_EQ(m_strStatus, "DSP FLASH upload failure at address 0x210000...Installation failed");
    // The size check happens before anything is sent, yet it still reports the upload failure
    // message and closes the port.
    EXPECT_TRUE(Writes().empty());
    EXPECT_FALSE(m_port.IsPortOpen());
}

TEST(CDspWordsChecksumTest, SumsFourLittleEndianBytesAWord)
{
    // The bytes are each word split little-endian into four bytes with a zero top byte, for
    // example 0x123456 gives 56 34 12 00.
    const uint32_t adwWords[] = {0x123456, 0xFFFFFF};
    const uint8_t abBytes[] = {0x56, 0x34, 0x12, 0x00, 0xFF, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(DspWordsChecksum(adwWords, 2), LinkChecksum(abBytes, sizeof abBytes));
    // Zero words must sum like zero bytes.
    EXPECT_EQ(DspWordsChecksum(adwWords, 0), LinkChecksum(abBytes, 0));
}

// Every step that needs a second try once, so each of its warnings reaches the trace.
TEST_F(CDspBlockScriptTest, RetriesAndUnexpectedEchoesAreTraced)
{
    // The scoped work directory holds the trace log that ReadLog returns.
    CScopedWorkDir dir;
    m_port.m_bTrace = 1;
    // Every step is scripted to answer wrong once ("0\n") and then correctly, so each one needs
    // exactly one retry; the poll is right at once.
    Answers(kFill, {"0\n", "1000\n"});
    Answers(kRamSum, {"0\n", kRight});
    Answers(kWriteParameters, {"0\n", "210000\n"});
    Answers(kWriteStart, {"0\n", "500\n"});
    Answers(kPoll, {"1\n"});
    Answers(kFlashSum, {"0\n", kRight});
    EXPECT_EQ(m_port.ProgramDSPFlashBlock(kBlockAddress, 1, &kWord, &m_strStatus), DSP_BLOCK_WRITTEN);
    const std::string strLog = CScopedWorkDir::ReadLog();
    // Both the checksum error and the correct-checksum line appear because the first flash sum is
    // wrong and the second is right. substr(0, 8) drops the newline from SumLine().
    const std::string astrLines[] = {
        "Warning:  FillDSPFlashBuffer had retries.\n",
        "Warning:  FillVerifyDSPRamBlock had retries.\n",
        "Warning at line 6151:  DSP command returned unexpected value.\n",
        "Warning at line 6164:  DSP command returned unexpected value.\n",
        "Warning:  ProgramDSPFlashBlock had retries.\n",
        "Info:  Checksum is correct.\n",
        "Error:  Correct checksum is 0x" + SumLine().substr(0, 8) + ".\n",
    };
    // Only presence is checked, not the order of the lines.
    for (const std::string& strLine : astrLines)
        EXPECT_NE(strLog.find(strLine), std::string::npos) << strLine;
}
