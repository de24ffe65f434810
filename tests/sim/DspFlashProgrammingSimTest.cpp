// The DSP module's flash programmed through core 0 with the host commands the installer
// sends, at the programming speed with no-wait reads, in virtual time.
#include "DspHostFixture.h"

#include "sim/DspFlash.h"
#include "sim/UnitOracle.h"

namespace {
// Images are sent in chunks of this many words, with a shorter last chunk: a 5000-word image goes
// as 2048, 2048 and 904.
constexpr uint32_t kBlockWords = 2048;

bool ProgramImage(CDspHost& dsp, int nImage)
{
    const std::vector<uint32_t> adwImage = DspImageWords(SF_RELEASE_309, nImage);
    for (size_t nOffset = 0; nOffset < adwImage.size(); nOffset += kBlockWords) {
        const size_t nWords = std::min<size_t>(kBlockWords, adwImage.size() - nOffset);
        // Each chunk goes to the core's start address plus its word offset. The first refused
        // chunk stops the whole image.
        if (!dsp.ProgramBlock(DSP_CODE_START[nImage] + uint32_t(nOffset), adwImage.data() + nOffset, nWords))
            return false;
    }
    return true;
}

// Words of the flash from dwAddress that hold adwWords, counted from the first.
size_t WordsHeld(const CUnitMemories& memories, uint32_t dwAddress, const std::vector<uint32_t>& adwWords)
{
    size_t n = 0;
    // Stops at the first mismatch, so the result is the length of the matching prefix.
    while (n < adwWords.size() && DspFlashWord(memories, dwAddress + uint32_t(n)) == adwWords[n])
        ++n;
    return n;
}

long SumOf(const std::vector<uint32_t>& adwWords)
{
    return long(WordsChecksum(adwWords.data(), adwWords.size()));
}
}  // namespace

TEST_F(CDspProgrammingTest, AnOutdatedModuleIsErasedThenTakesBothImages)
{
    Start("outdated");
    CDspHost& dsp = *m_pDsp;
    // The identity value and the "t" reply must match before the test goes on programming.
    ASSERT_EQ(dsp.AskValue("281fff5000000"), 0x720);
    ASSERT_EQ(dsp.Ask(0, "t", 1000), "5");
    const std::string strMode = std::string(Port().GetDSPAddressPrefix(0)) + "u8\n";
    // The core 0 prefix plus "u8" must be acknowledged before any block is written.
    EXPECT_EQ(Port().WriteToVOVAndWait(strMode.data(), int(strMode.size()), 1000), 1);

    const uint32_t adwBlank[DSP_PROBE_WORDS] = {DSP_BLANK_WORD, DSP_BLANK_WORD, DSP_BLANK_WORD, DSP_BLANK_WORD};
    // The outdated module's probe word is not blank (0xAA55AA in the contents table), so writing
    // blank words there fails until the flash is erased.
    EXPECT_FALSE(dsp.ProgramBlock(DSP_PROBE_ADDRESS, adwBlank, DSP_PROBE_WORDS));  // the older boot table
    const int nErasePolls = dsp.Erase();
    // The erase must take several polls but stay well inside the poll limit.
    EXPECT_GT(nErasePolls, 10);
    EXPECT_LT(nErasePolls, CDspHost::POLL_LIMIT / 2);
    EXPECT_TRUE(dsp.ProgramBlock(DSP_PROBE_ADDRESS, adwBlank, DSP_PROBE_WORDS));
    EXPECT_EQ(dsp.AskValue("3850001260000000000"), DSP_BLANK_WORD);

    ASSERT_TRUE(ProgramImage(dsp, 0));
    ASSERT_TRUE(ProgramImage(dsp, 1));
    const std::vector<uint32_t> adwCore0 = DspImageWords(SF_RELEASE_309, 0);
    // After both images are programmed, the module's checksum over core 0 matches the image sum
    // and the oracle reports the flash as ok.
    EXPECT_EQ(dsp.Checksum(1, DSP_CODE_START[0], uint32_t(adwCore0.size())), SumOf(adwCore0));
    EXPECT_NE(OracleReport(Bench().Unit().Memories()).find("check dsp-flash: ok\n"), std::string::npos);
}

TEST_F(CDspProgrammingTest, AWriteOverUnerasedFlashShowsInTheChecksum)
{
    Start("current");
    const std::vector<uint32_t> adwOld = DspImageWords(SF_RELEASE_309, 0);
    std::vector<uint32_t> adwNew = DspImageWords(SF_OLDER, 0);
    // Only 300 words of the older image are written over the current one, with no erase first.
    adwNew.resize(300);
    ASSERT_TRUE(m_pDsp->Fill(CDspHost::STAGING_BUFFER, adwNew.data(), adwNew.size()));
    ASSERT_GT(m_pDsp->WriteBlock(DSP_CODE_START[0], uint32_t(adwNew.size())), 0);
    std::vector<uint32_t> adwMixed(adwNew.size());
    for (size_t i = 0; i < adwMixed.size(); ++i)
        adwMixed[i] = adwOld[i] & adwNew[i];
    const long nSum = m_pDsp->Checksum(1, DSP_CODE_START[0], uint32_t(adwNew.size()));
    EXPECT_NE(nSum, SumOf(adwNew));
    EXPECT_EQ(nSum, SumOf(adwMixed));
}

TEST_F(CDspProgrammingTest, FillsOfThirteenThirteenAndOneWordSumAsTheImage)
{
    Start("current");
    const std::vector<uint32_t> adwImage = DspImageWords(SF_RELEASE_309, 1);
    // A 27-word fill goes out as fills of 13, 13 and 1.
    ASSERT_TRUE(m_pDsp->Fill(CDspHost::STAGING_BUFFER, adwImage.data(), 27));
    EXPECT_EQ(m_pDsp->Checksum(1, CDspHost::STAGING_BUFFER, 27), long(WordsChecksum(adwImage.data(), 27)));
    // The reads return words 25 and 26, and the word after them reads 0, so the fill wrote no more
    // than 27 words.
    EXPECT_EQ(m_pDsp->AskValue("3850001001019000000"), long(adwImage[25]));
    EXPECT_EQ(m_pDsp->AskValue("385000100101a000000"), long(adwImage[26]));
    EXPECT_EQ(m_pDsp->AskValue("385000100101b000000"), 0);
}

// The cut comes half way through the block's 61 ms write.
TEST_F(CDspProgrammingTest, APowerCutMidWriteLeavesTheBlockPartWrittenAndARewriteMendsIt)
{
    constexpr uint64_t kWriteAtMs = 10000;
    // The power cut is set 35 ms after the write starts.
    Start("outdated", "powerloss=" + std::to_string(kWriteAtMs + 35));
    const std::vector<uint32_t> adwImage = DspImageWords(SF_RELEASE_309, 0);
    ASSERT_GT(m_pDsp->Erase(), 0);
    ASSERT_TRUE(m_pDsp->Fill(CDspHost::STAGING_BUFFER, adwImage.data(), kBlockWords));
    ASSERT_EQ(m_pDsp->AskValue("5c50003000101000000210000000800"), long(DSP_CODE_START[0]));
    ASSERT_LT(Port().NowMs(), kWriteAtMs);
    // Waiting up to kWriteAtMs makes the write command start at exactly that time.
    Bench().Wait(kWriteAtMs - Port().NowMs());
    EXPECT_EQ(m_pDsp->AskValue("4c40002000048000500400000"), 0x500);
    Bench().Wait(3000);

    const CUnitMemories& memories = Bench().Unit().Memories();
    const size_t nHeld = WordsHeld(memories, DSP_CODE_START[0], adwImage);
    // Only part of the block survives the cut, and the last word of the block is still blank.
    EXPECT_GT(nHeld, kBlockWords / 4);
    EXPECT_LT(nHeld, kBlockWords * 3 / 4);
    EXPECT_EQ(DspFlashWord(memories, DSP_CODE_START[0] + kBlockWords - 1), DSP_BLANK_WORD);

    // The unit is back in its application at its starting speed with zone 1 off.
    Port().m_nSpeedIndex = 0;
    ASSERT_EQ(Port().ConfigurePort(), 1);
    ASSERT_EQ(Port().WriteToVOVAndWait("P1P1\n", 5, 500), 1);
    Bench().Wait(3500);
    ToProgrammingSpeed(Port());
    EXPECT_NE(m_pDsp->Checksum(1, DSP_CODE_START[0], kBlockWords), long(WordsChecksum(adwImage.data(), kBlockWords)));
    // The rewrite can succeed because the part-written words already hold the image values, and
    // ANDing a value with itself leaves it unchanged, while the remaining words are blank.
    EXPECT_TRUE(m_pDsp->ProgramBlock(DSP_CODE_START[0], adwImage.data(), kBlockWords));
    EXPECT_EQ(WordsHeld(memories, DSP_CODE_START[0], adwImage), size_t(kBlockWords));
}
