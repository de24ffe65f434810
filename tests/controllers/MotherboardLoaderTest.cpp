// The motherboard programming steps against a scripted ISP loader and application: fuse
// writes, the reported flash code checksum, and the page loop's addresses and retries.
#include "ControllerFixture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "controllers/MotherboardCode.h"
#include "controllers/MotherboardFlashPages.h"
#include "controllers/MotherboardFuses.h"

namespace {
class MotherboardLoaderTest : public CScriptedUnitTest {};

size_t Count(const std::string& str, char ch)
{
    return size_t(std::count(str.begin(), str.end(), ch));
}
}  // namespace

// The register reads these values one after the other; a match after the third write is
// not trusted.
TEST_F(MotherboardLoaderTest, AFuseMustMatchByTheSecondWrite)
{
    struct CCase {
        std::vector<int> m_anReads;
        int m_nResult;
        size_t m_nWrites;
    };
    const CCase aCases[] = {
        {{0xD1}, 1, 0},
        {{0x00, 0xD1}, 1, 1},
        {{0x00, 0x00, 0xD1}, 1, 2},
        {{0x00, 0x00, 0x00, 0xD1}, 0, 3},
        {{0x00, 0x00, 0x00, 0x00}, 0, 3},
    };
    for (const CCase& c : aCases) {
        CScriptedPeer peer(m_line);
        for (int nRead : c.m_anReads)
            peer.On("G", std::string(1, char(nRead)), 0, 1);
        peer.On("g\xD1", "\r");
        m_port.ReopenPort(&m_strStatus);
        EXPECT_EQ(m_port.WriteLoaderFuse('G', 0xD1), c.m_nResult) << c.m_anReads.size();
        EXPECT_EQ(Count(peer.Received(), 'g'), c.m_nWrites) << c.m_anReads.size();
        EXPECT_EQ(m_port.IsPortOpen(), c.m_nResult == 1) << c.m_anReads.size();
    }
}

// A reply with the label but no number is no checksum at all.
TEST_F(MotherboardLoaderTest, TheReportedChecksumNeedsItsLabelAndANumber)
{
    m_port.m_nLoaderVersion = 310;
    m_port.m_nModel = 11;
    const CCatalogueImage image = PickMotherboardImage(m_port, 0);
    const unsigned nSum = FlashCodeChecksum(image, m_port.m_nCodeWords, 11);
    char szRight[32], szWrong[32];
    std::snprintf(szRight, sizeof szRight, "Checksum: %04x\n", nSum);
    std::snprintf(szWrong, sizeof szWrong, "Checksum: %04x\n", (nSum + 1) & 0xFFFF);
    struct CCase {
        std::string m_strReply;
        int m_nResult;
        const char* m_pszStatus;
    };
    const CCase aCases[] = {
        {szRight, 1, "Flash Code Checksum verified"},
        {szWrong, 0, "Error: Flash Code Checksum not correct"},
        {"Checksum: \n", 0, "Error: Cannot read Flash Code Checksum"},
        {"Checksum: zz\n", 0, "Error: Cannot read Flash Code Checksum"},
        {"Sum: 1234\n", 0, "Error: Cannot read Flash Code Checksum"},
    };
    for (const CCase& c : aCases) {
        CScriptedPeer peer(m_line);
        peer.On("CS\n", c.m_strReply);
        m_port.ReopenPort(&m_strStatus);
        EXPECT_EQ(m_port.VerifyFlashCodeChecksum(&m_strStatus, 0), c.m_nResult) << c.m_strReply;
        EXPECT_EQ(m_strStatus, c.m_pszStatus) << c.m_strReply;
    }
}

namespace {
// A loader that acknowledges every whole command but the page loads it is told to lose,
// and keeps what it was sent.
class CPageLoader {
public:
    CPageLoader(CScriptedPeer& peer, std::vector<int> anLostLoads) : m_anLostLoads(std::move(anLostLoads))
    {
        peer.OnWhen([this](const std::string& str) { return Whole(str) && TakeLostLoad(str); }, "");
        peer.OnWhen([this](const std::string& str) { return Whole(str) && Take(str); }, "\r");
    }
    std::vector<std::string> m_astrCommands;

private:
    static bool Whole(const std::string& str)
    {
        static const std::string kLengths = "n\x02" "a\x03" "C\x22" "m\x03";
        for (size_t i = 0; i < kLengths.size(); i += 2)
            if (!str.empty() && str[0] == kLengths[i])
                return str.size() == size_t(kLengths[i + 1]);
        return false;
    }
    bool TakeLostLoad(const std::string& str)
    {
        if (str[0] != 'C' || std::find(m_anLostLoads.begin(), m_anLostLoads.end(), m_nLoads) == m_anLostLoads.end())
            return false;
        ++m_nLoads;
        return true;
    }
    bool Take(const std::string& str)
    {
        m_nLoads += str[0] == 'C';
        m_astrCommands.push_back(str);
        return true;
    }
    std::vector<int> m_anLostLoads;
    int m_nLoads = 0;
};
}  // namespace

// 514 pages: the page past word 65535 carries extended address 1; the second page's first
// load is lost twice, so that page is started three times and written with its own data.
TEST_F(MotherboardLoaderTest, PagesCarryTheExtendedAddressAndSurviveLostLoads)
{
    CScriptedPeer peer(m_line);
    CPageLoader loader(peer, {8, 9});
    m_port.m_nSpeedIndex = 7;
    m_port.ConfigurePort();
    std::vector<BYTE> abImage(514 * 256);
    for (size_t i = 0; i < abImage.size(); ++i)
        abImage[i] = BYTE(i / 256 + i % 7);
    const CCatalogueImage image{EImage(0), abImage.data(), int(abImage.size()), false, 0};
    m_port.m_nCodeWords = 514 * 128;
    ASSERT_TRUE(ProgramMotherboardPages(m_port, image, nullptr));

    std::string strPageData;
    int nExtended = 0;
    std::vector<std::string> astrPages;
    for (const std::string& str : loader.m_astrCommands) {
        if (str[0] == 'n')
            nExtended = BYTE(str[1]);
        if (str[0] == 'a')
            strPageData.clear();
        if (str[0] == 'C')
            strPageData += str.substr(2);
        if (str[0] == 'm') {
            const int nWord = nExtended << 16 | BYTE(str[1]) << 8 | BYTE(str[2]);
            EXPECT_EQ(nWord, int(astrPages.size()) * 128);
            astrPages.push_back(strPageData);
        }
    }
    ASSERT_EQ(astrPages.size(), 514u);
    for (size_t nPage : {size_t(0), size_t(1), size_t(511), size_t(512), size_t(513)}) {
        std::string strExpected;
        for (size_t w = 0; w < 128; ++w) {
            strExpected += char(abImage[nPage * 256 + 2 * w + 1]);
            strExpected += char(abImage[nPage * 256 + 2 * w]);
        }
        EXPECT_EQ(astrPages[nPage], strExpected) << nPage;
    }
    EXPECT_EQ(std::count_if(loader.m_astrCommands.begin(), loader.m_astrCommands.end(),
                            [](const std::string& str) { return str[0] == 'a'; }),
              514 + 2);
}

TEST_F(MotherboardLoaderTest, AFifthLostLoadOfOnePageFailsTheProgramming)
{
    CScriptedPeer peer(m_line);
    CPageLoader loader(peer, {8, 9, 10, 11, 12});
    std::vector<BYTE> abImage(2 * 256, 0x5A);
    const CCatalogueImage image{EImage(0), abImage.data(), int(abImage.size()), false, 0};
    m_port.m_nCodeWords = 2 * 128;
    EXPECT_FALSE(ProgramMotherboardPages(m_port, image, nullptr));
    EXPECT_EQ(std::count_if(loader.m_astrCommands.begin(), loader.m_astrCommands.end(),
                            [](const std::string& str) { return str[0] == 'm'; }),
              1);
}

// Old loaders: the fuse byte is rewritten while its low bits are not 7, three times at most,
// and the programming goes on after the third whatever it reads; FLASH Prog boards and new
// loaders are told apart by model and version.
TEST_F(MotherboardLoaderTest, FusesFollowTheLoaderVersionAndTheBoard)
{
    struct CCase {
        const char* m_pszName;
        int m_nModel;
        int m_nLoaderVersion;
        std::vector<int> m_anReads;  // answers to every fuse read, in order
        bool m_bSet;
        std::string m_strWrites;  // the write commands' letters
    };
    const CCase aCases[] = {
        {"old, good", 11, 250, {0xD7}, true, ""},
        {"old, good after one write", 11, 250, {0x00, 0xC7}, true, "f"},
        {"old, never good", 11, 250, {0x00, 0x00, 0x00, 0x00}, true, "fff"},
        {"old, unreadable", 11, 250, {}, false, ""},
        {"new", 11, 310, {0x00, 0xD1, 0x00, 0xD0, 0xFF}, true, "gf"},
        {"FLASH Prog board", 12, 310, {}, true, ""},
    };
    for (const CCase& c : aCases) {
        CScriptedPeer peer(m_line);
        for (int nRead : c.m_anReads)
            peer.OnWhen([](const std::string& str) { return str == "F" || str == "G" || str == "J"; },
                        std::string(1, char(nRead)), 0, 1);
        peer.OnWhen([](const std::string& str) { return str.size() == 2 && std::islower(BYTE(str[0])); }, "\r");
        m_port.ReopenPort(&m_strStatus);
        m_port.m_nModel = c.m_nModel;
        m_port.m_nLoaderVersion = c.m_nLoaderVersion;
        EXPECT_EQ(SetMotherboardFuses(m_port), c.m_bSet) << c.m_pszName;
        std::string strWrites;
        for (const CScriptedPeer::CBurst& burst : peer.Bursts())
            if (burst.m_strBytes.size() == 2)
                strWrites += burst.m_strBytes[0];
        EXPECT_EQ(strWrites, c.m_strWrites) << c.m_pszName;
        EXPECT_EQ(m_port.IsPortOpen(), c.m_bSet) << c.m_pszName;
    }
}
