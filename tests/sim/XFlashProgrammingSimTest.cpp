// The external flash of an outdated unit rewritten through the debug interpreter at the
// programming speed, sector checksums first, until it holds release 3.09.
#include "UnitBenchFixture.h"

#include <cstdio>
#include <cstring>

#include "link/LinkChecksum.h"
#include "sim/UnitOracle.h"

namespace {
// Each checksum, erase and rewrite covers one sector of this size. The last sector may be shorter.
constexpr size_t kSectorBytes = 4096;

// Formats up to two unsigned values into a short command line. A format with one conversion
// ignores nSecond. The result must fit in 31 characters.
std::string Command(const char* pszFormat, unsigned nFirst, unsigned nSecond = 0)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, pszFormat, nFirst, nSecond);
    return sz;
}
}  // namespace

TEST(XFlashProgrammingSimTest, AnOutdatedFlashIsRewrittenWhereItDiffers)
{
    CBenchPort benchPort("outdated");
    CSerialPort& port = benchPort.Port();
    // The first command is sent at the current speed. Only then is the host port switched to speed
    // index 7, so later exchanges happen at that setting.
    ASSERT_EQ(port.WriteToVOVAndWait("SSB7\n", 5, 500), 1);
    port.m_nSpeedIndex = 7;
    ASSERT_EQ(port.ConfigurePort(), 1);
    ASSERT_EQ(port.WriteToVOVAndWait("S3478.9\n", 8, 2000), 1);
    // Reads that do not wait are set before the timeouts are applied, so SetPortTimeouts picks up
    // the new mode.
    port.m_bNoWaitReads = 1;
    ASSERT_EQ(port.SetPortTimeouts(), 1);

    const std::vector<BYTE> abImage = FirmwareXFlashImage(SF_RELEASE_309, 11);
    BuildLinkChecksumTable();
    size_t nDiffering = 0;
    for (size_t nSector = 0; nSector * kSectorBytes < abImage.size(); ++nSector) {
        const size_t nOffset = nSector * kSectorBytes;
        const size_t nLength = std::min(kSectorBytes, abImage.size() - nOffset);
        // Offset and length each go out as six hex digits. For example, sector 2 gives offset 8192
        // and length 4096, so the command is "dec002000001000\n".
        const std::string strAsk = Command("dec%06x%06x\n", unsigned(nOffset), unsigned(nLength));
        // The reply is 9 bytes into a 10-byte buffer. The zeroed last byte terminates it, so
        // strtoul parses only the hex digits received.
        uint8_t abSum[10] = {};
        ASSERT_EQ(port.WriteAndReadBytes(strAsk.data(), int(strAsk.size()), 20000, abSum, 9, 3), 1);
        // A sector whose checksum on the unit matches the image is left as it is. Only differing
        // sectors are erased and rewritten.
        if (std::strtoul(reinterpret_cast<char*>(abSum), nullptr, 16) == LinkChecksum(abImage.data() + nOffset, nLength))
            continue;
        ++nDiffering;
        const std::string strErase = Command("ded%04x\n", unsigned(nSector));
        uint8_t abResult[3] = {};
        // The erase command takes the sector index, not the byte offset. The first reply byte must
        // be 'S'.
        ASSERT_EQ(port.WriteAndReadBytes(strErase.data(), int(strErase.size()), 20000, abResult, 2, 2), 1);
        ASSERT_EQ(abResult[0], 'S');
        // A full sector is written as 32 pages of 128 bytes. Page numbers are absolute across the
        // image, so sector 1 starts at page 32.
        for (size_t nPage = nOffset / 128; nPage * 128 < nOffset + nLength; ++nPage) {
            // Each 138-byte frame holds 4 command bytes, the page number low byte first, 128 data
            // bytes and a 4-byte checksum.
            uint8_t abFrame[138] = {'d', 'e', 'a', '\n', uint8_t(nPage & 0xFF), uint8_t(nPage >> 8)};
            std::memcpy(abFrame + 6, abImage.data() + nPage * 128, 128);
            // The checksum covers the page number and the data, which are the 130 bytes from
            // offset 4.
            CSerialPort::PutU32LE(abFrame + 134, LinkChecksum(abFrame + 4, 130));
            ASSERT_EQ(port.WriteAndReadBytes(reinterpret_cast<char*>(abFrame), 138, 560, abResult, 2, 3), 1);
            ASSERT_EQ(abResult[0], 'S') << nPage;
        }
    }
    // At least one sector has to differ, otherwise the unit was not outdated and nothing was
    // programmed.
    EXPECT_GT(nDiffering, 0u);
    EXPECT_NE(OracleReport(benchPort.Bench().Unit().Memories()).find("check xflash: ok\n"), std::string::npos);
}
