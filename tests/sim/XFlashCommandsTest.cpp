// The external flash commands of the debug interpreter and the EEPROM programmer.
#include "UnitBenchFixture.h"

#include <cstdio>

#include "link/LinkChecksum.h"
#include "processors/images/ImageTable.h"

namespace {
// The form of the checksum replies: 8 lowercase hex digits and a newline, so 0x1a2b gives
// "00001a2b\n".
std::string Hex8(uint32_t dw)
{
    char sz[16];
    std::snprintf(sz, sizeof sz, "%08x\n", unsigned(dw));
    return sz;
}

// "dea\n", the page number, the data and the link checksum of both, as the installer frames it.
std::string PageFrame(int nPage, const std::vector<BYTE>& abData)
{
    // The page number is two bytes, low byte first, so page 33 gives 0x21 then 0x00. The checksum
    // covers these two bytes and the data and is appended low byte first.
    std::string strBody{char(nPage & 0xFF), char(nPage >> 8)};
    strBody.append(abData.begin(), abData.end());
    BuildLinkChecksumTable();
    const uint32_t dwSum = LinkChecksum(reinterpret_cast<const BYTE*>(strBody.data()), strBody.size());
    for (int i = 0; i < 4; ++i)
        strBody += char(dwSum >> (8 * i) & 0xFF);
    // The "dea\n" prefix is not part of the checksum.
    return "dea\n" + strBody;
}
}  // namespace

class CXFlashCommandsTest : public CUnitBenchTest {
protected:
    void SetUp() override
    {
        StartScenario("current");
        // The interpreter must answer this with a bare newline before the flash commands are
        // tried.
        ASSERT_EQ(Exchange("S3478.9\n"), "\n");
        BuildLinkChecksumTable();
    }
    // A live reference into the unit's memories, so it shows each write as soon as the command
    // returns.
    const std::vector<BYTE>& XFlash() { return m_pBench->Unit().Memories().Bytes(UM_XFLASH); }
    uint32_t SumOf(size_t nOffset, size_t nLength) { return LinkChecksum(XFlash().data() + nOffset, nLength); }
};

TEST_F(CXFlashCommandsTest, IdentityHoldAndChecksums)
{
    EXPECT_EQ(Exchange("dei\n"), "b7bf\n");
    EXPECT_EQ(Exchange("del0\n"), "\n");
    // Pages are 128 bytes, so page 0x201 starts at offset 0x201 * 128.
    EXPECT_EQ(Exchange("deb0201\n"), Hex8(SumOf(0x201 * 128, 128)));
    // "dec" takes a 6-digit hex start and a 6-digit hex length: here 0x010000 and 0x001000.
    EXPECT_EQ(Exchange("dec010000001000\n"), Hex8(SumOf(0x10000, 0x1000)));
    // The longer wait covers the larger range of 0xff80 bytes.
    EXPECT_EQ(Exchange("dec07000000ff80\n", 400), Hex8(SumOf(0x70000, 0xff80)));
    // Page 0x1000 starts at 0x80000, as does the end of the range 0x07ffff + 2 below, and both are
    // answered "A".
    EXPECT_EQ(Exchange("deb1000\n"), "A\n");
    EXPECT_EQ(Exchange("dec07ffff000002\n"), "A\n");
    EXPECT_EQ(Exchange("dez\n"), "Invalid Command\n");
}

TEST_F(CXFlashCommandsTest, ASectorErasedTakesAPageWrittenAsSent)
{
    // Sector 1 is bytes 4096 to 8191; byte 4095 belongs to sector 0 and must keep its data.
    EXPECT_EQ(Exchange("ded0001\n", 60), "S\n");
    EXPECT_TRUE(std::all_of(XFlash().begin() + 4096, XFlash().begin() + 8192, [](BYTE b) { return b == 0xFF; }));
    EXPECT_NE(XFlash()[4095], 0xFF);
    std::vector<BYTE> abData(128);
    for (size_t i = 0; i < abData.size(); ++i)
        abData[i] = BYTE(i * 7);
    // Page 33 starts at 4224, inside the sector just erased, so the write is accepted.
    EXPECT_EQ(Exchange(PageFrame(33, abData)), "S\n");
    EXPECT_TRUE(std::equal(abData.begin(), abData.end(), XFlash().begin() + 33 * 128));
    EXPECT_EQ(Exchange("deb0021\n"), Hex8(LinkChecksum(abData.data(), abData.size())));
}

TEST_F(CXFlashCommandsTest, AFrameRefusedOrNotErasedSaysWhy)
{
    std::vector<BYTE> abData(128, 0x00);
    abData[0] = 0x5A;
    std::string strBad = PageFrame(40, abData);
    // Index 10 is the fifth data byte, after the 4-byte prefix and the 2 page bytes, so the
    // checksum no longer matches and the reply is "C".
    strBad[10] = char(strBad[10] ^ 1);
    EXPECT_EQ(Exchange(strBad), "C\n");
    EXPECT_EQ(Exchange(PageFrame(0, std::vector<BYTE>(128, 0xA5))), "V\n");  // page 0 holds the menu texts
}

TEST_F(CXFlashCommandsTest, AFrameThatStallsIsAbandoned)
{
    const std::string strFrame = PageFrame(3, std::vector<BYTE>(128, 0));
    // Only 60 of the 138 frame bytes are sent; no reply comes, and the next command is understood
    // normally.
    EXPECT_EQ(Exchange(strFrame.substr(0, 60), 300), "");
    EXPECT_EQ(Exchange("dei\n"), "b7bf\n");
}

TEST_F(CUnitBenchTest, TheEepromProgrammerTakesTheFlashCommandsDirectly)
{
    // The ATmega flash is replaced with the EEPROM loader image, and the chip byte is set, before
    // the bench starts.
    CUnitMemories memories = ScenarioMemories("current");
    const std::vector<BYTE> abLoader = FirmwareImage(SF_RELEASE_309, IMG_MB_EE_LOADER_A);
    memories.Erase(UM_ATMEGA_FLASH);
    memories.Put(UM_ATMEGA_FLASH, 0, abLoader.data(), abLoader.size());
    const BYTE bChip = XFLASH_CHIP_AMD_512K;
    memories.Put(UM_HARDWARE, UNIT_HW_XFLASH_CHIP, &bChip, 1);
    StartWith(memories);
    EXPECT_EQ(Exchange("dei\n"), "a401\n");
    // With this chip sector 6 starts at 6 * 65536, so a byte inside it reads 0xFF after the erase.
    EXPECT_EQ(Exchange("ded0006\n", 1000), "S\n");
    EXPECT_EQ(m_pBench->Unit().Memories().At(UM_XFLASH, 6 * 65536 + 100), 0xFF);
    EXPECT_EQ(Exchange("dx\n"), "Unknown command\n");
}

TEST(XFlashPowerCutTest, ASectorBeingErasedIsLeftHalfDone)
{
    CFaultSpec faults;
    ASSERT_TRUE(ParseFaultSpec("powerloss=100", &faults, nullptr));
    CUnitBench bench(BuildScenarioMemories(*FindUnitScenario("outdated")), true, faults);
    std::unique_ptr<CSerialDevice> pDevice = bench.Platform().m_pDevices->Open(UNIT_BENCH_DEFAULT_PORT);
    DWORD n = 0;
    pDevice->Write("S3478.9\n", 8, &n);
    bench.Wait(85);  // the 25 ms erase is cut at 100 ms
    pDevice->Write("ded0000\n", 8, &n);
    bench.Wait(50);
    const std::vector<BYTE>& abFlash = bench.Unit().Memories().Bytes(UM_XFLASH);
    EXPECT_EQ(abFlash[0], 0xFF);
    // The first byte is erased but not all 4096 bytes of sector 0.
    EXPECT_NE(std::count(abFlash.begin(), abFlash.begin() + 4096, 0xFF), 4096);
}
