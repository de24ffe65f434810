// What each scenario's DSP module holds in its flash, the oracle's view of it, and the
// flash kept in the state file.
#include "DspHostFixture.h"

#include <filesystem>

#include "sim/DspFlash.h"
#include "sim/UnitOracle.h"

namespace {
// Describes what one scenario's flash should hold: which firmware's images fill both cores' code
// ranges and what word sits at the probe address.
struct CContentsCase {
    const char* m_pszScenario;
    EScenarioFirmware m_eCode;  // whose code both cores' ranges hold
    uint32_t m_dwFirstProbeWord;
};

const CContentsCase g_aContentsCases[] = {
    {"current", SF_RELEASE_309, DSP_BLANK_WORD},
    {"outdated", SF_OLDER, 0xAA55AA},
    {"blank-motherboard", SF_OLDER, 0xAA55AA},
    {"other-model", SF_OTHER_MODEL, DSP_BLANK_WORD},
    {"dsp56367", SF_RELEASE_309, DSP_BLANK_WORD},
};

// Checks every word of the image from the core's start address and returns false at the first
// mismatch. An empty image passes.
bool HoldsImage(const CUnitMemories& memories, EScenarioFirmware eFirmware, int nImage)
{
    const std::vector<uint32_t> adwImage = DspImageWords(eFirmware, nImage);
    for (size_t i = 0; i < adwImage.size(); ++i)
        if (DspFlashWord(memories, DSP_CODE_START[nImage] + uint32_t(i)) != adwImage[i])
            return false;
    return true;
}
}  // namespace

class CDspFlashContentsTest : public ::testing::TestWithParam<CContentsCase> {};

TEST_P(CDspFlashContentsTest, BothCoresCodeOfTheScenariosFirmwareAndTheProbeWords)
{
    // The memories are built from the scenario directly, without running a unit.
    const CUnitMemories memories = BuildScenarioMemories(*FindUnitScenario(GetParam().m_pszScenario));
    EXPECT_TRUE(HoldsImage(memories, GetParam().m_eCode, 0));
    EXPECT_TRUE(HoldsImage(memories, GetParam().m_eCode, 1));
    EXPECT_EQ(DspFlashWord(memories, DSP_PROBE_ADDRESS), GetParam().m_dwFirstProbeWord);
    // The word just below core 0's code and the last word of the flash must both be blank, so the
    // images do not spill outside their ranges.
    EXPECT_EQ(DspFlashWord(memories, DSP_CODE_START[0] - 1), DSP_BLANK_WORD);
    EXPECT_EQ(DspFlashWord(memories, DSP_FLASH_START + DSP_FLASH_WORDS - 1), DSP_BLANK_WORD);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CDspFlashContentsTest, ::testing::ValuesIn(g_aContentsCases));

TEST(DspFlashOracleTest, OnlyTheCodeRangesCount)
{
    CUnitMemories memories = BuildScenarioMemories(*FindUnitScenario("current"));
    const std::vector<uint32_t> adwCore1 = DspImageWords(SF_RELEASE_309, 1);
    // The probe word and the word just past core 1's image lie outside the code ranges, so
    // changing them leaves the verdict unchanged.
    PutDspFlashWords(memories, DSP_PROBE_ADDRESS, {0x123456});
    PutDspFlashWords(memories, DSP_CODE_START[1] + uint32_t(adwCore1.size()), {0});
    EXPECT_TRUE(DspFlashHolds309(memories));
    // Changing the last word of core 1's image makes both the check and the oracle report fail.
    PutDspFlashWords(memories, DSP_CODE_START[1] + uint32_t(adwCore1.size()) - 1, {0x7FFFFF});
    EXPECT_FALSE(DspFlashHolds309(memories));
    EXPECT_NE(OracleReport(memories).find("check dsp-flash: differs\n"), std::string::npos);
    PutDspFlashWords(memories, DSP_CODE_START[1] + uint32_t(adwCore1.size()) - 1, {DSP_BLANK_WORD});
    // After the core 1 word is set to blank, the first word of core 0 is changed as well, and the
    // check still fails.
    PutDspFlashWords(memories, DSP_CODE_START[0], {0xAA55AB});
    EXPECT_FALSE(DspFlashHolds309(memories));
}

// A word written through the host port survives the state file and reads back on a unit
// started from it.
TEST_F(CDspBenchTest, TheDspFlashKeepsItsWordsThroughTheStateFile)
{
    StartScenario("current");
    // These exchanges put a word into the flash through the host port; the write's reply names
    // 0x210005, the address checked after the reload.
    ExpectReplies({
        {"s3c50001001000000000\n", "001000\n"},
        {"s5c50003000101000000210005000001\n", "210005\n"},
        {"s4c40002000048000500400000\n", "000500\n"},
        {"s3850001000101000000\n", "000001\n"},
    });
    // The flash checksum is taken before saving so it can be compared on the restarted unit.
    const std::string strSum = Exchange("sz2100000000101\n");
    // The random seed in the file name keeps runs with different seeds from sharing a file.
    const std::string strPath = (std::filesystem::temp_directory_path() /
                                 ("dspflash." + std::to_string(::testing::UnitTest::GetInstance()->random_seed())))
                                    .string();
    std::string strError;
    ASSERT_TRUE(m_pBench->Unit().Memories().Save(strPath, &strError)) << strError;
    CUnitMemories loaded;
    ASSERT_TRUE(loaded.Load(strPath, &strError)) << strError;
    // The file is removed right after loading, before any later assertion can end the test.
    std::filesystem::remove(strPath);
    EXPECT_EQ(DspFlashWord(loaded, 0x210005), 0u);
    m_pDevice.reset();  // the port closes before its bench goes
    StartWith(loaded);
    ExpectReplies({{"s3850001210005000000\n", "000000\n"}, {"sz2100000000101\n", strSum.c_str()}});
    // A neighbouring range must sum differently, which shows the match above is not a value that
    // every range returns.
    EXPECT_NE(strSum, Exchange("sz2100100000101\n"));
}
