// The simulated video processor behind the OKI boot loader: the loads it takes, the
// programmer its boot ROM accepts, the frames it refuses, the handshake, and the flash
// its programmer writes and sums.
#include <gtest/gtest.h>

#include <cstdio>

#include "OkiFixture.h"
#include "link/LinkChecksum.h"
#include "processors/ImageCatalogue.h"
#include "processors/VideoFlash.h"
#include "sim/VideoProcessor.h"

namespace {
// Copies the catalogue image into a vector so that a test can change a byte before sending it.
std::vector<BYTE> Programmer()
{
    const CCatalogueImage image = CatalogueImage(IMG_VIDEO_RAM_CODE);
    return std::vector<BYTE>(image.m_pData, image.m_pData + image.m_nLength);
}

// Formats one value into a fixed-width field; Field("L%8x\n", 0x200) gives "L     200\n", as sent
// in the frame test.
std::string Field(const char* pszFormat, unsigned nValue)
{
    char szText[32];
    std::snprintf(szText, sizeof szText, pszFormat, nValue);
    return szText;
}

class CVideoProcessorSimTest : public ::testing::Test {
protected:
    // Every test starts on a bench that is in debug mode and connected.
    void SetUp() override
    {
        m_bench.EnterDebug();
        ASSERT_TRUE(m_bench.Connect());
    }
    // The buffer is zero-filled, so the string ends where the read stopped; nSize is 2 for a
    // handshake such as "n\n" and 9 for a result line such as "       0\n".
    std::string Line(UINT nTimeout, int nSize)
    {
        char szLine[16] = {};
        m_bench.Port().ReadReplyLine(nTimeout, szLine, nSize);
        return szLine;
    }
    // UploadVideoBlock returns 1 when the frame is accepted.
    bool Upload(const std::vector<BYTE>& abData, size_t nOffset, size_t nLength)
    {
        return m_bench.Port().UploadVideoBlock(int(nLength), abData.data() + nOffset) == 1;
    }
    // A load as the installer makes one: what the unit answered to the start command,
    // then each handshake, then the result line.
    std::string Load(const std::string& strStart, const std::vector<BYTE>& abData)
    {
        // The length is announced first in hex; any answer but "\n" stops the load before any data
        // is sent.
        if (m_bench.PassAsk(Field("L%8x\n", unsigned(abData.size())), 100, 2) != "\n")
            return "length refused";
        std::string strAnswers;
        // Data goes in VIDEO_CHUNK_BYTES pieces, the last one possibly shorter.
        for (size_t nOffset = 0; nOffset < abData.size(); nOffset += VIDEO_CHUNK_BYTES) {
            if (!Upload(abData, nOffset, std::min(abData.size() - nOffset, size_t(VIDEO_CHUNK_BYTES))))
                return strAnswers + "frame refused";
            // The start command follows only the first chunk. A reply other than "\n", such as
            // "!\n" for a refused flash load, is returned at once.
            if (nOffset == 0) {
                strAnswers += m_bench.PassAsk(strStart, 5000, 2);
                if (strAnswers != "\n")
                    return strAnswers;
            }
            // "n\n" asks for the next chunk and anything else ends the loop. For the genuine
            // programmer the parts are "\n", "n\n", "X\n" and then the result line "       0\n".
            const std::string strHandshake = Line(75000, 2);
            strAnswers += strHandshake;
            if (strHandshake != "n\n")
                break;
        }
        return strAnswers + Line(5000, 9);
    }
    // Asks for the checksum at an 8-digit hex address and parses the 5-character hex reply; an
    // unparsed reply leaves 0.
    uint16_t FlashChecksum(unsigned nAddress)
    {
        unsigned nChecksum = 0;
        std::sscanf(m_bench.PassAsk(Field("v7%8x\n", nAddress), 800, 5).c_str(), "%x", &nChecksum);
        return uint16_t(nChecksum);
    }

    COkiBench m_bench{"current"};
};

struct CProgrammerCase {
    const char* m_pszName;
    size_t m_nSpoiltByte;  // SIZE_MAX: the genuine programmer
    const char* m_pszStart;
    const char* m_pszAnswers;
    bool m_bRuns;
};
// Gives gtest the row name instead of a byte dump in failure messages.
void PrintTo(const CProgrammerCase& test, std::ostream* pOut)
{
    *pOut << test.m_pszName;
}
class CVideoProgrammerSimTest : public CVideoProcessorSimTest, public ::testing::WithParamInterface<CProgrammerCase> {};
}  // namespace

TEST_P(CVideoProgrammerSimTest, BootRomRunsOnlyTheGenuineProgrammerAtItsAddress)
{
    const CProgrammerCase& test = GetParam();
    std::vector<BYTE> abProgrammer = Programmer();
    // Flipping the lowest bit of one byte is enough to make the boot ROM refuse the image.
    if (test.m_nSpoiltByte != SIZE_MAX)
        abProgrammer[test.m_nSpoiltByte] ^= 0x01;
    EXPECT_EQ(Load(test.m_pszStart, abProgrammer), test.m_pszAnswers);
    EXPECT_EQ(m_bench.Unit().Oki().Video().ProgrammerRuns(), test.m_bRuns);
    // Only a running programmer takes a flash load.
    EXPECT_EQ(Load("Y       0\n", std::vector<BYTE>(VIDEO_BLOCK_BYTES, 0x11)), test.m_bRuns ? "\nX\n       0\n" : "!\n");
}

// A changed byte or the genuine image at another address both end with the result "      21\n"
// instead of "       0\n", and neither leaves the programmer running.
INSTANTIATE_TEST_SUITE_P(
    Programmers, CVideoProgrammerSimTest,
    ::testing::Values(CProgrammerCase{"genuine", SIZE_MAX, "z     800\n", "\nn\nX\n       0\n", true},
                      CProgrammerCase{"changed_in_second_chunk", 9000, "z     800\n", "\nn\nX\n      21\n", false},
                      CProgrammerCase{"elsewhere_in_ram", SIZE_MAX, "z    1000\n", "\nn\nX\n      21\n", false}),
    [](const ::testing::TestParamInfo<CProgrammerCase>& param) { return std::string(param.param.m_pszName); });

TEST_F(CVideoProcessorSimTest, FramesAreRefusedWhenTheirChecksumOrLengthIsWrong)
{
    const std::vector<BYTE> abData(2 * VIDEO_BLOCK_BYTES, 0x42);
    // A frame is "U", an 8-digit hex length, ";", the data, and a little-endian link checksum of
    // the data alone; dwSpoil flips checksum bits.
    auto sendFrame = [this, &abData](size_t nLength, uint32_t dwSpoil) {
        const std::string strHeader = Field("U%8x;", unsigned(nLength));
        std::vector<BYTE> abFrame(strHeader.begin(), strHeader.end());
        abFrame.insert(abFrame.end(), abData.begin(), abData.begin() + std::ptrdiff_t(nLength));
        BuildLinkChecksumTable();
        abFrame.resize(abFrame.size() + 4);
        CSerialPort::PutU32LE(&abFrame[abFrame.size() - 4], LinkChecksum(abData.data(), nLength) ^ dwSpoil);
        return m_bench.Port().SendFrame(abFrame.data(), int(abFrame.size()), 2000) == 1;
    };
    // Before the L command no frame is taken. After 0x200, that is 512 bytes, is announced, a bad
    // checksum or 768 bytes is refused, two 256-byte frames fill the load, and a third is refused.
    EXPECT_FALSE(sendFrame(256, 0)) << "no length announced";
    ASSERT_EQ(m_bench.PassAsk("L     200\n", 100, 2), "\n");
    EXPECT_FALSE(sendFrame(256, 0x100)) << "bad checksum";
    EXPECT_FALSE(sendFrame(768, 0)) << "more than announced";
    EXPECT_TRUE(sendFrame(256, 0));
    EXPECT_TRUE(sendFrame(256, 0));
    EXPECT_FALSE(sendFrame(256, 0)) << "the load is whole";
}

TEST_F(CVideoProcessorSimTest, ProgrammerWritesTheSliceAfterErasingItsSector)
{
    ASSERT_EQ(Load("z     800\n", Programmer()), "\nn\nX\n       0\n");
    // One and a half chunks, so the last chunk is a partial one.
    std::vector<BYTE> abSlice(3 * VIDEO_CHUNK_BYTES / 2);
    for (size_t i = 0; i < abSlice.size(); ++i)
        abSlice[i] = BYTE(i * 7);
    const uint64_t nStartMs = m_bench.NowMs();
    EXPECT_EQ(Load("Y  280000\n", abSlice), "\nn\nX\n       0\n");
    // The bench clock must have moved at least 700 ms, the time the load spends erasing the sector
    // first.
    EXPECT_GE(m_bench.NowMs() - nStartMs, 700u) << "a sector erase";
    const std::vector<BYTE>& abFlash = m_bench.Flash(UM_VIDEO_FLASH);
    EXPECT_TRUE(std::equal(abSlice.begin(), abSlice.end(), abFlash.begin() + 0x280000));
    EXPECT_EQ(FlashChecksum(0x280000), VideoBlockChecksum(abSlice.data(), int(abSlice.size()), 0));
    // The checksum just past the slice reads the erased value, so the rest of the sector was
    // erased and left unwritten.
    EXPECT_EQ(FlashChecksum(0x280000 + unsigned(abSlice.size())), 0xFF00) << "erased with the sector";
    EXPECT_EQ(Load("Y  280100\n", abSlice), "!\n") << "not at a sector";
}
