/*
 * Checks CSerialPort's static helpers, which need no unit: the link checksum, little-endian
 * stores, trimming of blank tails, and the bounded text formatters. Through the fixture's port
 * state it also checks the DSP address prefix.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SimPortFixture.h"

TEST(FrameHelpers, LinkChecksumMembersMatchTheLinkForm)
{
    // The table is built first. A length of 0 or below is taken as empty input and gives the
    // empty-input value.
    CSerialPort::BuildLinkChecksumTable();
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(CSerialPort::LinkChecksum(abc, 3), 0x9FB2593Bu);
    EXPECT_EQ(CSerialPort::LinkChecksum(abc, 0), 0xFB3EE248u);
    EXPECT_EQ(CSerialPort::LinkChecksum(abc, -1), 0xFB3EE248u);
}

TEST(FrameHelpers, LittleEndianStores)
{
    uint8_t bytes[7] = {};
    CSerialPort::PutU32LE(bytes, 0x12345678u);
    CSerialPort::PutU16LE(bytes + 4, 0xABCD);
    // Least significant byte first; the zero left in the last byte shows that PutU16LE writes just
    // two bytes.
    const uint8_t expected[7] = {0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB, 0x00};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
}

namespace {
struct CTrimCase {
    int m_nCount;
    int m_nBlankTail;
    int m_nUnit;
    int m_nExpected;
};
// Fields are words in all, blank words at the end, rounding unit and expected length. With 300
// words and 44 blank, 256 remain, a multiple of 128, so the result is 256. With 43 blank, 257
// remain and round up to 384. A unit of 0 leaves the count unrounded.
const CTrimCase kTrimCases[] = {
    {300, 44, 128, 256},  // 256 words of data: exactly two units
    {300, 43, 128, 384},  // one word more: a third unit
    {300, 300, 128, 0},   // nothing but blanks
    {300, 0, 1, 300},
    {0, 0, 128, 0},
    {10, 2, 0, 8},  // no unit: nothing to round to
};
}  // namespace

TEST(FrameHelpers, TrimmedLengthsDropBlankTailsAndRoundUp)
{
    for (const CTrimCase& c : kTrimCases) {
        std::vector<uint16_t> words(size_t(c.m_nCount), 0x1234);
        // The data words differ from the blank values, so only the trailing run decides the
        // length.
        std::vector<uint32_t> dspWords(size_t(c.m_nCount), 0x00FFFF00);
        for (int i = c.m_nCount - c.m_nBlankTail; i < c.m_nCount; ++i) {
            words[size_t(i)] = 0xFFFF;
            dspWords[size_t(i)] = 0x00FFFFFF;
        }
        EXPECT_EQ(CSerialPort::TrimmedLength16(words.data(), c.m_nCount, c.m_nUnit), c.m_nExpected)
            << c.m_nCount << " " << c.m_nBlankTail;
        EXPECT_EQ(CSerialPort::TrimmedLength24(dspWords.data(), c.m_nCount, c.m_nUnit), c.m_nExpected)
            << c.m_nCount << " " << c.m_nBlankTail;
    }
    const uint32_t notBlank24[] = {1, 0xFFFFFFFF};  // only 0x00FFFFFF is a blank DSP word
    EXPECT_EQ(CSerialPort::TrimmedLength24(notBlank24, 2, 1), 2);
}

TEST_F(CSimPortTest, DSPAddressPrefixes)
{
    struct {
        int m_nCore;
        int m_nPortState;
        const char* m_pszPrefix;
    } const cases[] = {{0, 1, "s"}, {1, 1, "q"}, {2, 1, "n"}, {3, 1, "m"}, {2, 3, "dn"},
                       {9, 1, "s"}, {9, 3, "ds"}, {-1, 1, "s"}, {3, 0, "m"}};
    for (const auto& c : cases) {
        // In port state 3 a "d" goes before the core's letter. A core outside 0 to 3 gets core 0's
        // letter, and state 0 gives the same result as state 1.
        m_port.m_nPortState = c.m_nPortState;
        EXPECT_STREQ(m_port.GetDSPAddressPrefix(c.m_nCore), c.m_pszPrefix) << c.m_nCore << " " << c.m_nPortState;
    }
    m_port.m_nPortState = 1;
    const char* pszFirst = m_port.GetDSPAddressPrefix(1);
    m_port.GetDSPAddressPrefix(2);
    // The first result now reads as core 2's, so a caller must copy the prefix before calling
    // again.
    EXPECT_STREQ(pszFirst, "n");  // one process-wide buffer
}

TEST(FrameHelpers, FormattingIsCutToEachBufferSize)
{
    struct {
        int (*m_pFormat)(char*, const char*, ...);
        int m_nSize;
    } const routines[] = {{CSerialPort::FormatCommand, COMMAND_BUFFER_SIZE},
                          {CSerialPort::FormatBlockLine, BLOCK_LINE_BUFFER_SIZE},
                          {CSerialPort::FormatSerialText, SERIAL_TEXT_BUFFER_SIZE}};
    const std::string strLong(400, 'z');
    for (const auto& r : routines) {
        // Eight guard bytes of '#' past the routine's limit show whether it writes beyond its
        // size.
        std::vector<char> buffer(size_t(r.m_nSize) + 8, '#');
        EXPECT_EQ(r.m_pFormat(buffer.data(), "deb%4.4x\n", 0x1f), 8);
        EXPECT_STREQ(buffer.data(), "deb001f\n");
        // Long output is cut to size minus one characters plus the zero. The return is that stored
        // count, not the full length snprintf would report.
        EXPECT_EQ(r.m_pFormat(buffer.data(), "%s", strLong.c_str()), r.m_nSize - 1);
        EXPECT_EQ(std::string(buffer.data()), strLong.substr(0, size_t(r.m_nSize) - 1));
        EXPECT_EQ(std::string(buffer.data() + r.m_nSize, 8), "########") << r.m_nSize;
    }
}
