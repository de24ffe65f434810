// ProgramEEPROM against a scripted debug interpreter on a 64 KiB-sector chip: one sector
// differs, and the erase replies decide what happens next.
#include "ControllerFixture.h"

#include <cstdio>

#include "link/LinkChecksum.h"
#include "processors/ImageCatalogue.h"

namespace {
class ExternalFlashProgrammingTest : public CScriptedUnitTest {
protected:
    // The unit in its debug interpreter at the loader speed; sector 2 differs.
    void Script(CScriptedPeer& peer, const std::string& strEraseReply)
    {
        // The port is set up as if it were already in the debug interpreter at loader speed with
        // model 11, the state the script answers from.
        m_port.m_nModel = 11;
        m_port.m_nPortState = PORT_STATE_DEBUG;
        m_port.m_nSpeedIndex = m_port.m_nLoaderSpeedIndex;
        std::vector<BYTE> abImage(XFLASH_IMAGE_BYTES);
        int nPageCount = 0;
        m_port.BuildXFlashImage(&nPageCount, XFLASH_DATA_PAGES, abImage.data());
        BuildLinkChecksumTable();
        peer.On("?\n", "Ziduruzer T2v v3.09\n");
        peer.On("dei\n", "a401\n");
        peer.On("del0\n", "\n");
        peer.On("del1\n", "\n");
        for (unsigned nSector = 0; nSector <= 6; ++nSector) {
            const unsigned nOffset = nSector * 65536;
            const unsigned nLength = std::min(65536u, unsigned(XFLASH_IMAGE_BYTES) - nOffset);
            char szAsk[32], szSum[16];
            std::snprintf(szAsk, sizeof szAsk, "dec%06x%06x\n", nOffset, nLength);
            // Each of the seven sector checksum requests gets the true sum of the image, except
            // sector 2. Its sum is one higher, so that sector counts as differing.
            const uint32_t dwSum = LinkChecksum(abImage.data() + nOffset, nLength) + (nSector == 2 ? 1 : 0);
            std::snprintf(szSum, sizeof szSum, "%08x\n", unsigned(dwSum));
            peer.On(szAsk, szSum);
        }
        // Erase requests are 8 bytes starting "ded" and get the reply under test. Page checksum
        // requests get 0, so pages are written, and every 138-byte page frame succeeds.
        peer.OnWhen([](const std::string& str) { return str.size() == 8 && str.compare(0, 3, "ded") == 0; },
                    strEraseReply);
        peer.OnWhen([](const std::string& str) { return str.size() == 8 && str.compare(0, 3, "deb") == 0; },
                    "00000000\n");
        peer.OnWhen([](const std::string& str) { return str.size() == 138 && str.compare(0, 4, "dea\n") == 0; },
                    "S\n");
    }
};

// Counts the bursts the peer received that begin with strStart.
size_t WritesOf(const CScriptedPeer& peer, const std::string& strStart)
{
    size_t n = 0;
    for (const CScriptedPeer::CBurst& burst : peer.Bursts())
        n += burst.m_strBytes.compare(0, strStart.size(), strStart) == 0;
    return n;
}
}  // namespace

TEST_F(ExternalFlashProgrammingTest, TheEraseReplyDecidesWhetherPagesFollow)
{
    struct CCase {
        std::string m_strEraseReply;
        int m_nResult;
        const char* m_pszStatus;
        size_t m_nErases;
        size_t m_nPages;
    };
    // 'S' and '1' both count as an erased sector. 'V' stops at the first erase, which is sector 6.
    // No reply reads as 'R' after three erase attempts. In both failing cases no page follows the
    // failed erase.
    const CCase aCases[] = {
        {"S\n", 1, "EEPROM Programming Done.", 2, 513},
        {"1\n", 1, "EEPROM Programming Done.", 2, 513},
        {"V\n", 0, "Motherboard external flash erase failure 'V' at sector 6. Try again.", 1, 0},
        {"", 0, "Motherboard external flash erase failure 'R' at sector 6. Try again.", 3, 0},
    };
    for (const CCase& c : aCases) {
        CScriptedPeer peer(m_line);
        Script(peer, c.m_strEraseReply);
        EXPECT_EQ(m_port.ProgramEEPROM(&m_strStatus, nullptr), c.m_nResult) << c.m_strEraseReply;
        EXPECT_EQ(m_strStatus, c.m_pszStatus) << c.m_strEraseReply;
        EXPECT_EQ(WritesOf(peer, "ded"), c.m_nErases) << c.m_strEraseReply;
        EXPECT_EQ(WritesOf(peer, "dea\n"), c.m_nPages) << c.m_strEraseReply;
        // Every case leaves the debug interpreter once and closes the port, whatever the result.
        EXPECT_EQ(WritesOf(peer, "del1\n"), 1u) << c.m_strEraseReply;
        EXPECT_FALSE(m_port.IsPortOpen()) << c.m_strEraseReply;
    }
}
