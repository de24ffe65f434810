/*
 * Checks that each catalogue image has the layout its processor expects. This covers AVR jump
 * vectors, ARM vector tables at OKI block boundaries, version texts found only in their own
 * images, the video flash header repeated at the program, 24-bit DSP words, menu text sets that
 * differ only in a build time, and CPLD streams padded with 0xFF. Every test loads its images
 * afresh through the catalogue accessors, so no state passes between tests. Words are read
 * little-endian through the fixture's Word16 and Word32.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "ImageFixture.h"
#include "link/SerialPort.h"
#include "processors/ImageCatalogue.h"
#include "processors/images/generator/CpldStreams.h"

namespace {
// Block size in bytes for the OKI images. Block 13 therefore starts at byte 26624, and the last
// block is the image's final 2048 bytes.
constexpr size_t OKI_BLOCK = 2048;

// Counts whole 16-bit words only, so an odd trailing byte is dropped: a length of 5 gives 2.
size_t WordCount16(const CCatalogueImage& image)
{
    return size_t(image.m_nLength) / 2;
}

TEST(ImageContent, AvrProgramsStartWithJumpVectorsAndEndBlank)
{
    for (EImage eImage : {IMG_MB_APP_A, IMG_MB_APP_B, IMG_MB_EE_LOADER_A, IMG_MB_EE_LOADER_B}) {
        const CCatalogueImage image = CatalogueImage(eImage);
        SCOPED_TRACE(g_aImageInfo[eImage].m_pszName);
        // 0x940C is the first word of an AVR JMP, which takes two words, so the vector slots fall
        // on every other word. Word 0, 2, 4 and so on hold the opcode, and the odd words hold the
        // targets.
        for (size_t nVector = 0; nVector < 57; ++nVector)
            ASSERT_EQ(Word16(image.m_pData, 2 * nVector), 0x940C) << nVector;
        // Word 1 is the reset vector's target, a word address, so it can be passed straight to
        // Word16 as an index.
        const size_t nReset = Word16(image.m_pData, 1);
        EXPECT_NE(Word16(image.m_pData, nReset), 0xFFFF);
        // The last word must be erased, so the program never fills its image to the end.
        EXPECT_EQ(Word16(image.m_pData, WordCount16(image) - 1), 0xFFFF);
    }
}

TEST(ImageContent, XFlashAvrCodeJumpsOverItsRetiVectors)
{
    const CCatalogueImage image = *XFlashBlock(11);
    const uint16_t wJump = Word16(image.m_pData, 0);
    // A top nibble of 0xC is an AVR RJMP, and its 12-bit offset counts from the following word.
    // For example, 0xC004 gives target 5, and words 1 to 4 must then all be RETI (0x9518).
    ASSERT_EQ(wJump & 0xF000, 0xC000);
    const size_t nTarget = 1 + (wJump & 0x0FFFu);
    // An offset of zero would leave no RETI words to check.
    ASSERT_GT(nTarget, 1u);
    for (size_t i = 1; i < nTarget; ++i)
        EXPECT_EQ(Word16(image.m_pData, i), 0x9518) << i;
    // The jump target itself must be code, not one more RETI.
    EXPECT_NE(Word16(image.m_pData, nTarget), 0x9518);
}

// Each of the eight 32-bit slots from nOffset must be 0xE59FF018. That is an ARM load of pc from
// the word 0x20 bytes further on, since pc reads as the slot plus 8, and 8 plus 0x18 is 0x20.
void ExpectArmVectorsAt(const CCatalogueImage& image, size_t nOffset)
{
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(Word32(image.m_pData + nOffset, i), 0xE59FF018u) << i;
}

TEST(ImageContent, OkiBootImagesStartWithArmVectors)
{
    for (EImage eImage : {IMG_OKI_STUB_22, IMG_OKI_STUB_23_24, IMG_OKI_BOOT_22, IMG_OKI_BOOT_23_24}) {
        SCOPED_TRACE(g_aImageInfo[eImage].m_pszName);
        ExpectArmVectorsAt(CatalogueImage(eImage), 0);
    }
}

TEST(ImageContent, OkiApplicationsStartAtBlock13AndReachTheLastBlock)
{
    for (EImage eImage : {IMG_OKI_APP_22, IMG_OKI_APP_23, IMG_OKI_APP_24}) {
        SCOPED_TRACE(g_aImageInfo[eImage].m_pszName);
        const CCatalogueImage image = CatalogueImage(eImage);
        // The first 13 blocks (26624 bytes) are blank, and the vector table sits right after them.
        EXPECT_TRUE(AllBytesAre(image.m_pData, 13 * OKI_BLOCK, 0xFF));
        ExpectArmVectorsAt(image, 13 * OKI_BLOCK);
        // The last block holds data, so the application reaches the end of its image.
        EXPECT_FALSE(AllBytesAre(image.m_pData + image.m_nLength - OKI_BLOCK, OKI_BLOCK, 0xFF));
    }
}

// One allowed pairing: the image that must contain this version text.
struct CTextCase {
    EImage m_eImage;
    EVersionText m_eText;
};

TEST(ImageContent, VersionTextsAreInTheirImagesOnly)
{
    const CTextCase aCases[] = {
        {IMG_MB_APP_A, VT_MB_APP},           {IMG_MB_APP_A, VT_MB_APP_3D},
        {IMG_MB_APP_B, VT_MB_APP},           {IMG_MB_APP_B, VT_MB_APP_3D},
        {IMG_MB_EE_LOADER_A, VT_EE_LOADER},  {IMG_MB_EE_LOADER_B, VT_EE_LOADER},
        {IMG_OKI_APP_22, VT_OKI_APP_22},     {IMG_OKI_APP_23, VT_OKI_APP_23},
        {IMG_OKI_APP_24, VT_OKI_APP_24},     {IMG_OKI_BOOT_22, VT_OKI_BOOT_22},
        {IMG_OKI_BOOT_23_24, VT_OKI_BOOT_23_24},
    };
    // Every image is checked against every text. A pair missing from aCases must be absent.
    // HoldsText requires the terminating zero, so a text seen only as the start of a longer string
    // does not count.
    for (int i = 0; i < IMG_COUNT; ++i) {
        const CCatalogueImage image = CatalogueImage(EImage(i));
        for (int nText = 0; nText < VT_COUNT; ++nText) {
            bool bExpected = false;
            for (const CTextCase& c : aCases)
                bExpected |= c.m_eImage == i && c.m_eText == nText;
            EXPECT_EQ(HoldsText(image.m_pData, size_t(image.m_nLength), g_apszRelease309Texts[nText]),
                      bExpected)
                << g_aImageInfo[i].m_pszName << " / " << g_apszRelease309Texts[nText];
        }
    }
}

TEST(ImageContent, VideoFlashHeaderAtZeroAndAtTheProgram)
{
    const CCatalogueImage image = *VideoImage(11);
    // The video flash begins with these four magic bytes, followed by a zero-terminated text.
    const uint8_t abMagic[4] = {0xE9, 0xFD, 0x00, 0xFF};
    ASSERT_EQ(std::memcmp(image.m_pData, abMagic, 4), 0);
    const std::string strText(reinterpret_cast<const char*>(image.m_pData + 4));
    EXPECT_NE(strText.find("GF9452"), std::string::npos) << strText;
    // The header text must carry a four-digit year starting 19 or 20, as a whole word.
    EXPECT_TRUE(std::regex_search(strText, std::regex("\\b(19|20)[0-9]{2}\\b"))) << strText;
    // The header is the magic, the text and its zero byte. A 20-character text, for example, gives
    // 25 bytes.
    const size_t nHeader = 4 + strText.size() + 1;
    // The same header bytes repeat at 0x40000.
    EXPECT_EQ(std::memcmp(image.m_pData + 0x40000, image.m_pData, nHeader), 0);

    size_t nUsed = 0;
    // This counts the non-blank bytes in the rest of the first 0x40000 bytes. The test needs fewer
    // than 8192 of them.
    for (size_t i = nHeader; i < 0x40000; ++i)
        nUsed += image.m_pData[i] != 0xFF;
    EXPECT_LT(nUsed, 0x40000u / 32) << "the boot area holds little beyond its header";
    // The final 512 bytes are not all blank, so the data reaches the end of the image.
    EXPECT_FALSE(AllBytesAre(image.m_pData + image.m_nLength - 512, 512, 0xFF));
}

TEST(ImageContent, DspImagesHold24BitWordsFromTheLeaderToABlankTail)
{
    for (int nImage : {0, 1}) {
        const CCatalogueImage image = *DspImage(nImage);
        // Whole 32-bit words only; any trailing bytes are left out.
        std::vector<uint32_t> words(size_t(image.m_nLength) / 4);
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = Word32(image.m_pData, i);
        // The two leader words come first, ahead of the data.
        EXPECT_EQ(words[0], 0xAA55AAu);
        EXPECT_EQ(words[1], 0x55AA55u);
        for (size_t i = 0; i < words.size(); ++i)
            ASSERT_EQ(words[i] >> 24, 0u) << i;
        EXPECT_EQ(words.back(), 0xFFFFFFu) << "blank tail";
        // What is programmed and checksummed is the whole image, so the stored checksum
        // holds by either count.
        EXPECT_EQ(CSerialPort::TrimmedLength24(words.data(), int(words.size()), 128), int(words.size()));
    }
}

TEST(ImageContent, MenuTextSetsDifferOnlyInTheirBuildTime)
{
    // Two menu text sets that are expected to differ only in their build-time string.
    const CCatalogueImage a = MenuTextImage(0), b = MenuTextImage(12);
    // The literal holds embedded zeros, and sizeof also counts the final terminator. That makes 33
    // bytes covering four zero-terminated strings.
    const char szLeading[] = "Disabled\0Enabled\0Bypassed\0RS-232";
    EXPECT_EQ(std::memcmp(a.m_pData, szLeading, sizeof szLeading), 0);
    ASSERT_EQ(a.m_nLength, b.m_nLength);
    std::vector<size_t> differing;
    for (size_t i = 0; i < size_t(a.m_nLength); ++i)
        if (a.m_pData[i] != b.m_pData[i])
            differing.push_back(i);
    ASSERT_FALSE(differing.empty());
    const size_t nLast = differing.back();
    size_t nStart = differing.front();
    // Walks back from the first differing byte to the start of the zero-terminated string that
    // holds it. Since the leading strings match the fixed literal, a zero is always found before
    // the buffer start.
    while (a.m_pData[nStart - 1] != 0)
        --nStart;
    // Matches the layout of the C __DATE__ and __TIME__ macros joined by a space, including a
    // space-padded day.
    const std::regex buildTime("[A-Z][a-z]{2} [ 123][0-9] 20[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}");
    for (const CCatalogueImage* pSet : {&a, &b}) {
        const std::string strText(reinterpret_cast<const char*>(pSet->m_pData + nStart));
        EXPECT_TRUE(std::regex_match(strText, buildTime)) << strText;
        // The last difference must also fall inside that one string, so nothing else differs.
        EXPECT_LT(nLast, nStart + strText.size()) << "a difference outside the build time";
    }
    // The final 8 bytes are all 0x80 or above, so they are not text.
    for (size_t i = size_t(a.m_nLength) - 8; i < size_t(a.m_nLength); ++i)
        EXPECT_GE(a.m_pData[i], 0x80) << "non-text data at the end";
}

TEST(ImageContent, CpldImagesAreTheReleaseStreamsFilledWithBlank)
{
    // The streams are rebuilt from the release seed, independently of the catalogue, so the image
    // bytes can be compared with them.
    const CCpldDesign design = MakeCpldDesign(g_dwRelease309Seed);
    const std::pair<int, std::vector<uint8_t>> aCases[] = {{3, BuildCpldVerifyStream(design)},
                                                           {1, BuildCpldProgramStream(design)}};
    for (const auto& [nKind, stream] : aCases) {
        const CCatalogueImage image = *ConfiguratorImage(nKind);
        ASSERT_LE(stream.size(), size_t(image.m_nLength));
        // The padding must be shorter than 16384 bytes.
        EXPECT_GT(stream.size(), size_t(image.m_nLength) - 16384) << "blank fills the last block only";
        EXPECT_EQ(std::memcmp(image.m_pData, stream.data(), stream.size()), 0) << nKind;
        EXPECT_TRUE(AllBytesAre(image.m_pData + stream.size(), size_t(image.m_nLength) - stream.size(), 0xFF));
    }
}
}  // namespace
