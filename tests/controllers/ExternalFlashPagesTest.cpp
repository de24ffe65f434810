// The external flash page and range operations against a scripted unit: frames, result
// characters, checksum replies and the page step's skip and retries.
#include "ControllerFixture.h"

#include <cstdio>

#include "link/LinkChecksum.h"

namespace {
class ExternalFlashPagesTest : public CScriptedUnitTest {
protected:
    void SetUp() override
    {
        CScriptedUnitTest::SetUp();
        // Page bytes are i*7 truncated to a byte. Seven is odd, so all 128 values are distinct.
        for (int i = 0; i < 128; ++i)
            m_abPage[i] = BYTE(i * 7);
        // The checksum table is built before any LinkChecksum call, here or in the port.
        BuildLinkChecksumTable();
    }
    std::string SumReply(uint32_t dwSum) const
    {
        char sz[16];
        // Eight lowercase hex digits and a newline, the form a checksum reply takes.
        std::snprintf(sz, sizeof sz, "%08x\n", unsigned(dwSum));
        return sz;
    }
    BYTE m_abPage[128];
};

// A whole frame has just arrived (frames a silent unit did not answer may come before it).
bool IsPageFrame(const std::string& str)
{
    // A frame is 138 bytes: "dea\n", a two-byte page number, 128 data bytes and a four-byte
    // checksum. Looking only at the tail lets earlier unanswered frames come before it.
    return str.size() >= 138 && str.compare(str.size() - 138, 4, "dea\n") == 0;
}
}  // namespace

TEST_F(ExternalFlashPagesTest, APageFrameCarriesNumberDataAndChecksum)
{
    m_unit.OnWhen(IsPageFrame, "S\n");
    EXPECT_EQ(m_port.WriteEEPROMPage(0x0DFE, m_abPage), 'S');
    const std::string strFrame = Received();
    ASSERT_EQ(strFrame.size(), 138u);
    // The page number follows the command, low byte first.
    EXPECT_EQ(strFrame.substr(0, 6), std::string("dea\n\xFE\x0D", 6));
    EXPECT_EQ(strFrame.substr(6, 128), std::string(m_abPage, m_abPage + 128));
    // The checksum covers the 130 bytes after the command, the page number and the data, and is
    // appended low byte first.
    const uint32_t dwSum = LinkChecksum(reinterpret_cast<const uint8_t*>(strFrame.data()) + 4, 130);
    EXPECT_EQ(strFrame.substr(134), std::string({char(dwSum), char(dwSum >> 8), char(dwSum >> 16), char(dwSum >> 24)}));
}

TEST_F(ExternalFlashPagesTest, TheResultIsTheFirstByteOrTheOneAfterALateNewline)
{
    struct CCase {
        const char* m_pszName;
        std::string m_strReply;
        int m_nResult;
        size_t m_nFrames;
    };
    const CCase aCases[] = {
        {"done", "S\n", 'S', 1},
        {"not erased", "V\n", 'V', 1},
        {"late newline", "\nS", 'S', 1},
        {"newline and zero", std::string("\n\0", 2), '\n', 1},
        {"silent", "", 'R', 4},
    };
    for (const CCase& c : aCases) {
        m_unit.OnWhen(IsPageFrame, c.m_strReply, 0, 1);
        const size_t nBefore = Writes().size();
        EXPECT_EQ(m_port.WriteEEPROMPage(3, m_abPage), c.m_nResult) << c.m_pszName;
        EXPECT_EQ(Writes().size() - nBefore, c.m_nFrames) << c.m_pszName;
        // Waiting and draining keep a late or repeated reply from reaching the next case.
        m_port.Delay(3000);
        m_port.DrainInput(0);
    }
}

// Only eight hexadecimal digits are a checksum.
TEST_F(ExternalFlashPagesTest, ChecksumRepliesCountOnlyAsEightHexDigits)
{
    struct CCase {
        const char* m_pszReply;
        int m_nResult;
        uint32_t m_dwSum;
    };
    const CCase aCases[] = {
        {"0123abcd\n", 1, 0x0123abcd}, {"FFFFFFFF\n", 1, 0xFFFFFFFF}, {"A\n0000000", 0, 0},
        {" 123abcd\n", 0, 0},          {"0123abc\n\n", 0, 0},         {"", 0, 0},
    };
    for (const CCase& c : aCases) {
        m_unit.On("deb0dfe\n", c.m_pszReply, 0, 1);
        m_unit.On("dec01234500ff00\n", c.m_pszReply, 0, 1);
        uint32_t dwPage = 0, dwRange = 0;
        EXPECT_EQ(m_port.ReadEEPROMPageChecksum(0x0DFE, &dwPage), c.m_nResult) << c.m_pszReply;
        EXPECT_EQ(m_port.ReadEEPROMRangeChecksum(0x7012345, 0xFF00, &dwRange), c.m_nResult) << c.m_pszReply;
        EXPECT_EQ(dwPage, c.m_dwSum) << c.m_pszReply;
        EXPECT_EQ(dwRange, c.m_dwSum) << c.m_pszReply;
        m_port.Delay(30000);
        m_port.DrainInput(0);
    }
}

TEST_F(ExternalFlashPagesTest, APageTheFlashHoldsIsNotWritten)
{
    // The page checksum matches. With the last argument 0, only the 8-byte checksum request goes
    // out; with 1, the frame follows anyway.
    m_unit.On("deb0010\n", SumReply(LinkChecksum(m_abPage, 128)));
    m_unit.OnWhen(IsPageFrame, "S\n");
    EXPECT_EQ(m_port.ProgramEEPROMPage(0x10, m_abPage, 0), 'S');
    EXPECT_EQ(Received(), "deb0010\n");
    EXPECT_EQ(m_port.ProgramEEPROMPage(0x10, m_abPage, 1), 'S');
    EXPECT_EQ(Received().substr(8, 4), "dea\n");
}

TEST_F(ExternalFlashPagesTest, APageIsWrittenThreeTimesAtMost)
{
    m_unit.On("deb0010\n", SumReply(~LinkChecksum(m_abPage, 128)));
    // Two 'V' replies then 'S' make the third frame succeed. With only 'V', the step gives up
    // after three frames, making six frames in all.
    m_unit.OnWhen(IsPageFrame, "V\n", 0, 2);
    m_unit.OnWhen(IsPageFrame, "S\n", 0, 1);
    EXPECT_EQ(m_port.ProgramEEPROMPage(0x10, m_abPage, 0), 'S');
    m_unit.OnWhen(IsPageFrame, "V\n");
    EXPECT_EQ(m_port.ProgramEEPROMPage(0x10, m_abPage, 0), 'V');
    size_t nFrames = 0;
    for (const std::string& str : Writes())
        nFrames += IsPageFrame(str);
    EXPECT_EQ(nFrames, 6u);
}
