/*
 * Tests how CSerialPort lays out the XFlash image: data pages holding catalogue blocks, followed
 * by a directory page of fixed-width text entries. The fixture fills a full-size buffer with 0x5A
 * before each build, so every 0xFF or 0x00 the tests expect must have been written by the builder.
 * The tests check page starts, directory text, blank fill, byte swapping and the menu text chosen
 * for each model against the tables at the top. A smaller six-page fixture calls AddXFlashBlock
 * directly to check the page limit and how the directory overflows.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ImageFixture.h"
#include "link/SerialPort.h"
#include "processors/ImageCatalogue.h"

namespace {
// Pages where blocks 2 to 11 of this build start, and the page count after the last.
const int g_anStartPages[] = {512, 517, 603, 709, 711, 724, 863, 896, 1790, 1797, 1818};
// Sizes in bytes of blocks 2 to 11. Each block fits in the gap before the next start: block 2 has
// 618 bytes, which needs 5 pages of 128, and 517 - 512 = 5.
const int g_anBlockLengths[] = {618, 10932, 13470, 216, 1566, 17766, 4224, 114372, 804, 2688};
// Byte offset of the directory page, which follows the last data page.
constexpr int DIRECTORY_OFFSET = XFLASH_DATA_PAGES * XFLASH_PAGE_BYTES;

// Its Open returns null for any name, so the platform has no serial device; these tests only call
// the image-building methods.
class CNoDevices : public CSerialDeviceProvider {
public:
    std::unique_ptr<CSerialDevice> Open(const std::string&) override { return nullptr; }
};

class XFlashImage : public testing::Test {
protected:
    // The page count is written through m_nPageCount, and XFLASH_DATA_PAGES is passed as the page
    // limit.
    std::vector<BYTE> Build(int nModel)
    {
        std::vector<BYTE> abImage(XFLASH_IMAGE_BYTES, 0x5A);
        m_port.m_nModel = nModel;
        m_port.BuildXFlashImage(&m_nPageCount, XFLASH_DATA_PAGES, abImage.data());
        return abImage;
    }

    CNoDevices m_devices;
    CVirtualClock m_clock;
    CPlatform m_platform{m_devices, m_clock};
    CSerialPort m_port{m_platform};
    // Starts at -1 so a build that never writes the count fails the 1818 checks.
    int m_nPageCount = -1;
};

TEST_F(XFlashImage, DirectoryNamesTenBlocksFromPage512)
{
    const std::vector<BYTE> abImage = Build(0);
    // 1818 is the page after the last block, the final entry of g_anStartPages.
    EXPECT_EQ(m_nPageCount, 1818);
    std::string strExpected;
    for (int i = 0; i < 10; ++i) {
        char szEntry[16];
        // Each entry is 12 characters when the values fit: 4 hex digits for the page and 8 for the
        // length. Block 2 gives " 200     26a" (512, 618), and ten entries make the 120 checked
        // below.
        std::snprintf(szEntry, sizeof szEntry, "%4x%8x", g_anStartPages[i], g_anBlockLengths[i]);
        strExpected += szEntry;
    }
    ASSERT_EQ(strExpected.size(), 120u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&abImage[DIRECTORY_OFFSET]), 120), strExpected);
    EXPECT_TRUE(AllBytesAre(&abImage[DIRECTORY_OFFSET + 120], 8, 0x00));
}

TEST_F(XFlashImage, BlocksFillTheirPagesAndBlankFillsTheRest)
{
    const std::vector<BYTE> abImage = Build(0);
    const CCatalogueImage menu = MenuTextImage(0);
    // The menu text starts at byte 0, and the rest of the pages before page 512 must be blank
    // (0xFF).
    EXPECT_EQ(std::memcmp(abImage.data(), menu.m_pData, size_t(menu.m_nLength)), 0);
    EXPECT_TRUE(AllBytesAre(&abImage[size_t(menu.m_nLength)], 512 * 128 - size_t(menu.m_nLength), 0xFF));
    // Block 11 is left out because it is stored byte-swapped; the swap test checks it.
    for (int nBlock = 2; nBlock <= 10; ++nBlock) {
        const CCatalogueImage block = *XFlashBlock(nBlock);
        // Index nBlock - 2 because the start-page table begins at block 2.
        const size_t nStart = size_t(g_anStartPages[nBlock - 2]) * 128;
        const size_t nNext = size_t(g_anStartPages[nBlock - 1]) * 128;
        EXPECT_EQ(std::memcmp(&abImage[nStart], block.m_pData, size_t(block.m_nLength)), 0) << nBlock;
        EXPECT_TRUE(AllBytesAre(&abImage[nStart + size_t(block.m_nLength)],
                                nNext - nStart - size_t(block.m_nLength), 0xFF))
            << nBlock;
    }
    EXPECT_TRUE(AllBytesAre(&abImage[1818 * 128], (XFLASH_DATA_PAGES - 1818) * 128, 0xFF));
}

TEST_F(XFlashImage, Block8FillsWholePagesWithoutACompletionPage)
{
    const std::vector<BYTE> abImage = Build(0);
    const CCatalogueImage block8 = *XFlashBlock(8);
    // 4224 bytes is exactly 33 pages, and the gap to block 9 is also 33 pages, so no blank page
    // follows block 8.
    ASSERT_EQ(block8.m_nLength, 33 * 128);
    EXPECT_EQ(g_anStartPages[7] - g_anStartPages[6], 33);
    // The last page of block 8 (page 863 + 32) holds its final 128 bytes, and page 896 already
    // holds block 9.
    EXPECT_EQ(std::memcmp(&abImage[size_t(863 + 32) * 128], block8.m_pData + 32 * 128, 128), 0);
    EXPECT_EQ(std::memcmp(&abImage[896 * 128], XFlashBlock(9)->m_pData, 128), 0);
}

TEST_F(XFlashImage, Block11IsStoredWithTheBytesOfEachWordExchanged)
{
    const std::vector<BYTE> abImage = Build(0);
    const CCatalogueImage block11 = *XFlashBlock(11);
    // Page 1797 is block 11's start. Its length of 2688 is even, so the pairwise loop covers every
    // byte.
    const BYTE* pStored = &abImage[1797 * 128];
    for (int i = 0; i < block11.m_nLength; i += 2) {
        ASSERT_EQ(pStored[i], block11.m_pData[i + 1]) << i;
        ASSERT_EQ(pStored[i + 1], block11.m_pData[i]) << i;
    }
}

TEST_F(XFlashImage, OnlyModel12TakesMenuTextSetB)
{
    for (int nModel : {0, 8, 10, 12, 13}) {
        const std::vector<BYTE> abImage = Build(nModel);
        const CCatalogueImage expected = CatalogueImage(nModel == 12 ? IMG_MENU_TEXT_B : IMG_MENU_TEXT_A);
        EXPECT_EQ(std::memcmp(abImage.data(), expected.m_pData, size_t(expected.m_nLength)), 0) << nModel;
        // The page count does not depend on the model.
        EXPECT_EQ(m_nPageCount, 1818);
    }
}

// AddXFlashBlock on a small buffer of 4 data pages, the directory page and a guard page.
class XFlashBlockAdd : public XFlashImage {
protected:
    // Data pages and the guard page start as 0xEE so any byte written to them can be seen. The
    // directory page starts as zeros, so its entries read as a terminated string.
    XFlashBlockAdd() : m_abBuffer(6 * 128, 0xEE) { std::memset(&m_abBuffer[4 * 128], 0, 128); }
    void Add(int nFlags, const std::vector<BYTE>& abData)
    {
        // The 4 is the number of data pages that may be written.
        m_port.AddXFlashBlock(&m_nCount, &m_nCursor, 4, m_abBuffer.data(), nFlags, abData.data(), int(abData.size()));
    }
    const BYTE* Directory() const { return &m_abBuffer[4 * 128]; }
    const BYTE* Guard() const { return &m_abBuffer[5 * 128]; }

    std::vector<BYTE> m_abBuffer;
    int m_nCount = 0;
    int m_nCursor = 0;
};

TEST_F(XFlashBlockAdd, SwapLeavesAnOddLastByteAndCompletesThePageWithBlank)
{
    // With 5 bytes the pairs (1,2) and (3,4) swap and the odd byte 5 stays put; the remaining 123
    // bytes of the page become 0xFF.
    Add(XFLASH_SWAP_BYTES, {1, 2, 3, 4, 5});
    const BYTE abExpected[] = {2, 1, 4, 3, 5};
    EXPECT_EQ(std::memcmp(m_abBuffer.data(), abExpected, 5), 0);
    EXPECT_TRUE(AllBytesAre(&m_abBuffer[5], 123, 0xFF));
    EXPECT_EQ(m_nCount, 1);
    EXPECT_EQ(m_nCursor, 0) << "no directory entry without its flag";
    EXPECT_TRUE(AllBytesAre(Directory(), 128, 0x00));
}

TEST_F(XFlashBlockAdd, PagesPastTheLimitAreCountedNotStored)
{
    // A count of 2 means the block starts at page 2. Of its 5 pages only pages 2 and 3 fall below
    // the limit of 4, yet the count still reaches 7.
    m_nCount = 2;
    Add(XFLASH_DIRECTORY_ENTRY, std::vector<BYTE>(5 * 128, 0x11));
    EXPECT_EQ(m_nCount, 7);
    EXPECT_TRUE(AllBytesAre(&m_abBuffer[2 * 128], 2 * 128, 0x11));
    // The entry is page 2 in "%4x" and the length 0x280 = 640 = 5 * 128 in "%8x", which is 12
    // characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Directory())), "   2     280");
    EXPECT_EQ(m_nCursor, 12);
    EXPECT_TRUE(AllBytesAre(Guard(), 128, 0xEE));
}

// An eleventh entry does not fit the directory page; writing it would run past the buffer.
TEST_F(XFlashBlockAdd, AnEntryThatWouldRunPastTheDirectoryPageIsLeftOut)
{
    // Ten entries of 12 characters fill 120 bytes. An eleventh would end at 132, past the 128-byte
    // page, so it is not written, but the cursor still advances to 132.
    for (int i = 0; i < 11; ++i)
        Add(XFLASH_DIRECTORY_ENTRY, {});
    EXPECT_EQ(m_nCursor, 132);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(Directory())), 120u);
    EXPECT_TRUE(AllBytesAre(Guard(), 128, 0xEE));
}
}  // namespace
