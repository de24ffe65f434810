// One flash block through the boot loader against a scripted unit: the select forms, the
// block number and checksum checks, and frames the boot loader refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "controllers/OkiFlash.h"
#include "link/LinkChecksum.h"
#include "link/UnitLinkFixture.h"

namespace {
// One block's selection. m_pszSelect is the command sent, and m_pszSelection is the loader's echo
// of the block number. The four letters are lower case for internal flash and upper case for
// external flash.
struct CSelectCase {
    const char* m_pszName;
    int m_nBlock;
    int m_bExternal;
    int m_nLength;
    const char* m_pszSelect;      // as the debug interpreter receives it
    const char* m_pszSelection;   // the boot loader's answer to "t"/"T"
    const char* m_pszLetters;     // selection, checksum, erase, frame
};
// The block number is sent and echoed as two hex digits padded with a space: 12 gives " c", 0
// gives " 0", and 38 (0x26) gives "26". Internal flash selects with 's' and external flash with
// 'S'.
const CSelectCase kSelectCases[] = {
    {"StubBlock", 12, 0, 2048, "dwxv;s c;", " c\n", "tkfw"},
    {"TableSector", 0, 1, 8192, "dwxv;S 0;", " 0\n", "TKFW"},
    {"LoaderSector", 38, 1, 65536, "dwxv;S26;", "26\n", "TKFW"},
};

// Lets failure output name the case instead of dumping the struct.
void PrintTo(const CSelectCase& c, std::ostream* pStream)
{
    *pStream << c.m_pszName;
}

std::string Wrapped(char cLetter)
{
    // Every boot loader command is wrapped as "dwxv;", its letter, then ";".
    return std::string("dwxv;") + cLetter + ";";
}

std::string ChecksumBytes(const std::vector<BYTE>& abData)
{
    BuildLinkChecksumTable();
    const uint32_t dw = LinkChecksum(abData.data(), abData.size());
    // The checksum goes out low byte first, so 0x11223344 is sent as 44 33 22 11.
    return {char(dw), char(dw >> 8), char(dw >> 16), char(dw >> 24)};
}

std::string ChecksumReply(const std::vector<BYTE>& abData)
{
    BuildLinkChecksumTable();
    char sz[16];
    // The loader's checksum reply is eight lower-case hex digits and a newline.
    std::snprintf(sz, sizeof sz, "%08x\n", unsigned(LinkChecksum(abData.data(), abData.size())));
    return sz;
}

// A boot loader behind the debug interpreter that knows one block.
class COkiFlashBlockTest : public CUnitLinkTest {
protected:
    void SetUp() override
    {
        CUnitLinkTest::SetUp();
        OpenAtSpeed(7);
    }
    // The frame and "X" replies are each given once, in order; "X" is acknowledged after them.
    void Serve(const CSelectCase& c, bool bHolds, const std::vector<std::string>& astrFrameReplies,
               const std::vector<std::string>& astrProgramReplies = {})
    {
        // All bytes are 0x3C, so the checksum rules below can be computed before the run.
        m_abData.assign(size_t(c.m_nLength), 0x3C);
        Rule("", kAnyBaud, c.m_pszSelect, "\n");
        Rule("", kAnyBaud, Wrapped(c.m_pszLetters[0]), c.m_pszSelection);
        // bHolds chooses whether the unit's checksum matches the data. "00000000" stands for a
        // block that differs and so must be written.
        Rule("", kAnyBaud, Wrapped(c.m_pszLetters[1]), bHolds ? ChecksumReply(m_abData) : "00000000\n");
        Rule("", kAnyBaud, Wrapped(c.m_pszLetters[2]), "\n");
        // A frame ends with the data's checksum, so the rule is keyed on those bytes. The trailing
        // 1 makes each reply answer once, so successive frames get successive replies.
        for (const std::string& strReply : astrFrameReplies)
            Rule("", kAnyBaud, ChecksumBytes(m_abData), strReply, "", 1);
        for (const std::string& strReply : astrProgramReplies)
            Rule("", kAnyBaud, "dwxv;X;", strReply, "", 1);
        // Once the one-shot "X" replies are used up, every further "X" is acknowledged.
        Rule("", kAnyBaud, "dwxv;X;", "\n");
    }
    size_t WritesStarting(const std::string& strStart) const
    {
        const std::vector<std::string> astr = Writes();
        // rfind(strStart, 0) == 0 is a starts-with test.
        return size_t(std::count_if(astr.begin(), astr.end(),
                                    [&](const std::string& str) { return str.rfind(strStart, 0) == 0; }));
    }
    std::string Frame(const CSelectCase& c) const
    {
        const std::vector<std::string> astr = Writes();
        const std::string strStart = "dwxv;" + std::string(1, c.m_pszLetters[3]) + ";";
        const auto it = std::find_if(astr.begin(), astr.end(),
                                     [&](const std::string& str) { return str.rfind(strStart, 0) == 0; });
        // Gives the payload of the first frame sent, or empty when no frame was written.
        return it == astr.end() ? std::string() : it->substr(strStart.size());
    }
    int Program(const CSelectCase& c)
    {
        return m_port.ProgramOKIFlashBlock(c.m_nBlock, c.m_nLength, m_abData.data(), c.m_bExternal);
    }

    std::vector<BYTE> m_abData;
};

class COkiSelectTest : public COkiFlashBlockTest, public ::testing::WithParamInterface<CSelectCase> {};
}  // namespace

// Because the checksum differs, the block is selected once, erased once and programmed once. The
// frame carries the data followed by its checksum.
TEST_P(COkiSelectTest, DifferingBlockIsErasedFramedAndProgrammed)
{
    const CSelectCase& c = GetParam();
    Serve(c, false, {"\n"});
    ASSERT_EQ(Program(c), 1);
    EXPECT_EQ(Count(c.m_pszSelect), 1u);
    EXPECT_EQ(Count(Wrapped(c.m_pszLetters[2])), 1u);
    EXPECT_EQ(Count("dwxv;X;"), 1u);
    const std::string strData(m_abData.begin(), m_abData.end());
    EXPECT_EQ(Frame(c), strData + ChecksumBytes(m_abData));
}

// A matching checksum skips the erase and the frame entirely.
TEST_P(COkiSelectTest, MatchingBlockIsNotWritten)
{
    const CSelectCase& c = GetParam();
    Serve(c, true, {"\n"});
    ASSERT_EQ(Program(c), 1);
    EXPECT_EQ(Count(Wrapped(c.m_pszLetters[2])), 0u);
    EXPECT_TRUE(Frame(c).empty());
}

INSTANTIATE_TEST_SUITE_P(Blocks, COkiSelectTest, ::testing::ValuesIn(kSelectCases),
                         [](const auto& testCase) { return std::string(testCase.param.m_pszName); });

// The refused frame "!" leads to a second erase and frame. "X" is sent only after the accepted
// one.
TEST_F(COkiFlashBlockTest, RefusedFrameIsSentAgainAfterAnotherErase)
{
    Serve(kSelectCases[0], false, {"!\n", "\n"});
    EXPECT_EQ(Program(kSelectCases[0]), 1);
    EXPECT_EQ(WritesStarting("dwxv;w;"), 2u);
    EXPECT_EQ(Count("dwxv;f;"), 2u);
    EXPECT_EQ(Count("dwxv;X;"), 1u) << "nothing programmed from a refused frame";
}

// After three refusals the block fails and "X" is never sent.
TEST_F(COkiFlashBlockTest, FrameRefusedThreeTimesFailsTheBlock)
{
    Serve(kSelectCases[0], false, {"!\n", "!\n", "!\n"});
    EXPECT_EQ(Program(kSelectCases[0]), 0);
    EXPECT_EQ(WritesStarting("dwxv;w;"), 3u);
    EXPECT_EQ(Count("dwxv;X;"), 0u);
}

// The first "X" is refused, so the frame is sent again. The second "X" is acknowledged by the
// catch-all rule, so the block still succeeds.
TEST_F(COkiFlashBlockTest, ProgrammingNotAcknowledgedFailsTheAttempt)
{
    Serve(kSelectCases[0], false, {"\n", "\n"}, {"!\n"});
    EXPECT_EQ(Program(kSelectCases[0]), 1);
    EXPECT_EQ(WritesStarting("dwxv;w;"), 2u);
}

// The loader echoes block " d" while " c" was asked for. The selection is retried three times and
// never erased. The range starts at byte 12 * 2048, that is block 12, inside a 14-block buffer.
TEST_F(COkiFlashBlockTest, BlockNamedOtherwiseIsTriedThriceWithoutWriting)
{
    CSelectCase c = kSelectCases[0];
    c.m_pszSelection = " d\n";
    Serve(c, false, {"\n"});
    const uint64_t nStartMs = NowMs();
    EXPECT_EQ(m_port.ProgramOKIFlashRange(12 * 2048, std::vector<BYTE>(14 * 2048, 0x3C).data(), 2048, nullptr), 0);
    EXPECT_EQ(Count("dwxv;s c;"), 3u);
    EXPECT_EQ(Count("dwxv;f;"), 0u);
    // The three tries take at least 1500 ms altogether.
    EXPECT_GE(NowMs() - nStartMs, 3u * 500);
}

TEST_F(COkiFlashBlockTest, LoadTableNotWrittenSaysSo)
{
    CSelectCase c = kSelectCases[1];
    // The table sector echoes " 1" instead of " 0", so it is never written.
    c.m_pszSelection = " 1\n";
    Serve(c, false, {"\n"});
    // The preset status shows that the failure message replaces it.
    m_strStatus = "OKI internal FLASH programmed";
    EXPECT_EQ(WriteOkiLoadTable(m_port, COkiLoadTable(), &m_strStatus), 0);
    EXPECT_EQ(m_strStatus, "Failed to program OKI external FLASH load table");
}

// 0x100 needs three hex digits, so the block is refused before any write.
TEST_F(COkiFlashBlockTest, NumberTwoDigitsCannotCarryIsNotSelected)
{
    const std::vector<BYTE> ab(2048, 0x3C);
    EXPECT_EQ(m_port.ProgramOKIFlashBlock(0x100, 2048, ab.data(), 0), 0);
    EXPECT_TRUE(Writes().empty());
}

// A zero length succeeds and writes nothing.
TEST_F(COkiFlashBlockTest, EmptyRangeSucceedsWithoutATouch)
{
    const std::vector<BYTE> ab(2048, 0x3C);
    EXPECT_EQ(m_port.ProgramOKIFlashRange(13 * 2048, ab.data(), 0, nullptr), 1);
    EXPECT_TRUE(Writes().empty());
}
