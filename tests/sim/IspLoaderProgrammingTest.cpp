// The ISP loader's programming commands: page buffer and page writes, word reads, EEPROM
// bytes, fuses, chip erase, and what a power cut does to a write under way.
#include "UnitBenchFixture.h"

class CIspProgrammingTest : public CUnitBenchTest {
protected:
    // Every test here starts from the blank-motherboard scenario.
    void SetUp() override { StartScenario("blank-motherboard"); }
    // Builds a command from byte values, so zero and high bytes go out exactly as given.
    static std::string Bytes(std::initializer_list<int> an)
    {
        std::string str;
        for (int n : an)
            str += char(n);
        return str;
    }
    // One page of 128 words with word i = wFirst + i, written at word address dwWord.
    void WritePageOfWords(uint32_t dwWord, uint16_t wFirst)
    {
        // The page is sent as extended address, load address reset, 8 loads, then the page write,
        // all of which must answer "\r".
        ASSERT_EQ(Exchange(Bytes({'n', int(dwWord >> 16)}), 5), "\r");
        ASSERT_EQ(Exchange(Bytes({'a', 0, 0}), 5), "\r");
        for (int nLoad = 0; nLoad < 8; ++nLoad) {
            std::string strLoad = Bytes({'C', 16});
            for (int i = 0; i < 16; ++i) {
                const uint16_t w = uint16_t(wFirst + nLoad * 16 + i);
                // Each word goes high byte first: word 0x1200 is sent as 12 00.
                strLoad += Bytes({w >> 8, w & 0xFF});
            }
            ASSERT_EQ(Exchange(strLoad, 5), "\r");
        }
        // The page write may take longer than a load, so its reply gets a longer wait than the
        // loads.
        ASSERT_EQ(Exchange(Bytes({'m', int(dwWord >> 8 & 0xFF), int(dwWord & 0xFF)}), 10), "\r");
    }
};

TEST_F(CIspProgrammingTest, WritesNeedProgrammingMode)
{
    // Before 'P', setting an address still answers, but 'd', 'e' and 'g' are refused with '?'.
    // After 'P', the byte written at address 2 reads back.
    EXPECT_EQ(Exchange(Bytes({'a', 0, 2})), "\r");
    EXPECT_EQ(Exchange(Bytes({'d', 0x55})), "?");
    EXPECT_EQ(Exchange("e"), "?");
    EXPECT_EQ(Exchange(Bytes({'g', 0xD1})), "?");
    EXPECT_EQ(Exchange("P"), "\r");
    EXPECT_EQ(Exchange(Bytes({'a', 0, 2})), "\r");
    EXPECT_EQ(Exchange(Bytes({'d', 0x55})), "\r");
    EXPECT_EQ(Exchange(Bytes({'a', 0, 2})), "\r");
    EXPECT_EQ(Exchange("D"), "\x55");
}

TEST_F(CIspProgrammingTest, SignatureAndFuseRegisters)
{
    EXPECT_EQ(Exchange("s"), Bytes({0x02, 0x98, 0x1E}));
    EXPECT_EQ(Exchange("G"), "\xD1");
    EXPECT_EQ(Exchange("F"), "\xD0");
    EXPECT_EQ(Exchange("J"), "\xFF");
    ASSERT_EQ(Exchange("P"), "\r");
    // 'j' changes only what 'J' reads, and 'G' keeps 0xD1.
    EXPECT_EQ(Exchange(Bytes({'j', 0xBF})), "\r");
    EXPECT_EQ(Exchange("J"), "\xBF");
    EXPECT_EQ(Exchange("G"), "\xD1");
}

TEST_F(CIspProgrammingTest, APageWrittenReadsBackWordByWordHighByteFirst)
{
    ASSERT_EQ(Exchange("P"), "\r");
    WritePageOfWords(0x10080, 0x1200);  // page 513: extended address 1
    // Flash keeps each word low byte first at byte address 2 × word, so word 0x10080 holding
    // 0x1200 sits at 0x20100 and 0x20101.
    EXPECT_EQ(m_pBench->Unit().Memories().At(UM_ATMEGA_FLASH, 0x20100), 0x00);
    EXPECT_EQ(m_pBench->Unit().Memories().At(UM_ATMEGA_FLASH, 0x20101), 0x12);
    ASSERT_EQ(Exchange(Bytes({'n', 1}), 5), "\r");
    // Word 0xFF under extended address 1 is 0x100FF, the page's last word, so it reads 0x1200 +
    // 127 = 0x127F.
    ASSERT_EQ(Exchange(Bytes({'a', 0x00, 0xFF})), "\r");
    EXPECT_EQ(Exchange("R"), Bytes({0x12, 0x7F}));
    EXPECT_EQ(Exchange("R"), Bytes({0xFF, 0xFF}));  // the address moved on to the next page
}

TEST_F(CIspProgrammingTest, ChipEraseKeepsTheEepromWhileTheHighFuseSavesIt)
{
    ASSERT_EQ(Exchange("P"), "\r");
    WritePageOfWords(0, 0x940C);
    EXPECT_EQ(Exchange("e", 100), "\r");
    EXPECT_EQ(Exchange(Bytes({'d', 1})), "?");  // the erase left programming mode
    EXPECT_EQ(m_pBench->Unit().Memories().At(UM_ATMEGA_FLASH, 1), 0xFF);
    // The EEPROM keeps its content through this first erase.
    EXPECT_EQ(m_pBench->Unit().Memories().At(UM_ATMEGA_EEPROM, 0x40), '2');
    ASSERT_EQ(Exchange("P"), "\r");
    // After 'f' with 0xD8, the next erase clears the EEPROM as well.
    ASSERT_EQ(Exchange(Bytes({'f', 0xD8})), "\r");
    EXPECT_EQ(Exchange("e", 100), "\r");
    EXPECT_EQ(m_pBench->Unit().Memories().At(UM_ATMEGA_EEPROM, 0x40), 0xFF);
}

TEST(IspPowerCutTest, APageBeingWrittenIsLeftPartlyWritten)
{
    CFaultSpec faults;
    ASSERT_TRUE(ParseFaultSpec("powerloss=100", &faults, nullptr));
    CUnitBench bench(BuildScenarioMemories(*FindUnitScenario("current")), true, faults);
    CUnit& unit = bench.Unit();
    // The cut at 100 comes halfway through a 4 ms write started at 98, so half of the 256 bytes,
    // 128, get written.
    bench.Wait(98);
    std::vector<BYTE> abPage(256, 0x00);
    unit.WriteMemory(UM_ATMEGA_FLASH, 0, abPage, 4 * SIM_NS_PER_MS, true, nullptr);
    bench.Wait(10);
    const std::vector<BYTE>& abFlash = unit.Memories().Bytes(UM_ATMEGA_FLASH);
    // All 256 bytes are counted for zeros and only the second half for 0xFF, which shows the
    // written half is the first.
    EXPECT_EQ(std::count(abFlash.begin(), abFlash.begin() + 256, 0x00), 128);
    EXPECT_EQ(std::count(abFlash.begin() + 128, abFlash.begin() + 256, 0xFF), 128);
    bench.Wait(3000);
    EXPECT_EQ(unit.Running(), UP_ISP_LOADER);  // the vector table is gone: nothing to start
}
