// What each program of the unit answers, as the installer's exchanges rely on.
#include <gmock/gmock.h>

#include "UnitBenchFixture.h"

namespace {
struct CReplyCase {
    const char* m_pszCommand;
    const char* m_pszReply;
};

// Writes "\n" and "\r" as visible escapes, so failure messages show line ends. All other bytes
// pass unchanged.
std::string Printable(const std::string& str)
{
    std::string strOut;
    for (char c : str)
        strOut += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return strOut;
}
}  // namespace

class CUnitProgramsTest : public CUnitBenchTest {
protected:
    void ExpectReplies(const std::vector<CReplyCase>& aCases)
    {
        // The cases run in order on one unit, so each one sees the state the earlier ones left.
        // For example, "P2P1" makes the next "P2P?" answer "P2P1".
        for (const CReplyCase& reply : aCases)
            EXPECT_EQ(Printable(Exchange(reply.m_pszCommand)), Printable(reply.m_pszReply)) << Printable(reply.m_pszCommand);
    }
};

TEST_F(CUnitProgramsTest, ApplicationAnswersTheInstallersCommands)
{
    StartScenario("current");
    // The fresh unit has zone one on. An empty line gets no reply. STC accepts "23:59" and
    // "11:59PM" but refuses "1:5". SSB stops at 7. The access code opens "Z" only for the very
    // next line, so with "?\n" in between, "Z" is refused again.
    ExpectReplies({
        {"?\n", "Ziduruzer T2v v3.09\n"},
        {"\n", ""},
        {"P1P?\n", "P1P1\n"},
        {"P2P?\n", "P2P0\n"},
        {"P2P1\n", "\n"},
        {"P2P?\n", "P2P1\n"},
        {"P1P0\n", "\n"},
        {"P2P0\n", "\n"},
        {"P3P0\n", "\n"},
        {"P1P?\n", "P1P0\n"},
        {"SST0\n", "\n"},
        {"SVM0\n", "\n"},
        {"SVM?\n", "SVM0\n"},
        {"P1M1\n", "\n"},
        {"P1S4\n", "\n"},
        {"P1S?\n", "P1S4\n"},
        {"P1P1\n", "\n"},
        {"@0\n", "\n"},
        {"STF?\n", "STF1\n"},
        {"STD7\n", "\n"},
        {"STC23:59\n", "\n"},
        {"STC11:59PM\n", "\n"},
        {"STC1:5\n", "Unknown command\n"},
        {"P4P0\n", "Unknown command\n"},
        {"P1X0\n", "Unknown command\n"},
        {"SSB8\n", "Unknown command\n"},
        {"Z\n", "Unknown command\n"},
        {"dx\n", "Unknown command\n"},
        {"F85352.9\n", "\n"},
        {"?\n", "Ziduruzer T2v v3.09\n"},
        {"Z\n", "Unknown command\n"},
    });
}

TEST_F(CUnitProgramsTest, AnOverlongLineIsRefusedAndTheNextOneServed)
{
    StartScenario("current");
    // A 200-byte line is refused with "Unknown command", and the following line is still served.
    EXPECT_EQ(Exchange(std::string(200, 'A') + "\n"), "Unknown command\n");
    EXPECT_EQ(Exchange("?\n"), "Ziduruzer T2v v3.09\n");
}

TEST_F(CUnitProgramsTest, DebugInterpreterAnswersInvalidCommandToAllButItsOwn)
{
    StartScenario("current");
    ASSERT_EQ(Exchange("S3478.9\n"), "\n");
    ExpectReplies({
        {"?\n", "Invalid Command\n"},
        {"\n", ""},
        {"dP?\n", "9\n"},
        {"P1P?\n", "Invalid Command\n"},
        {"dB8\n", "Invalid Command\n"},
        {"F85352.9\n", "Invalid Command\n"},
        {"dx\n", "\n"},
        {"?\n", "Ziduruzer T2v v3.09\n"},
    });
}

TEST_F(CUnitProgramsTest, IspLoaderAnswersItsLetters)
{
    StartScenario("blank-motherboard");
    ExpectReplies({
        {"?\n", "??"},
        {"S", "ZIDURUZER T2v2 ISP"},
        {"V", "31"},
        {"q", "?"},
        {"X", "\r"},
        {"S", "ZIDURUZER T2v2 ISP"},
    });
}

TEST_F(CUnitProgramsTest, TheOtherModelReportsItsOwnTexts)
{
    StartScenario("other-model");
    EXPECT_EQ(Exchange("?\n"), "Ziduruzer T2 v3.09\n");
    EXPECT_EQ(Exchange("F85352.9\n"), "\n");
    EXPECT_EQ(Exchange("Z\n", 100), "\n");
    EXPECT_EQ(Exchange("S"), "ZIDURUZER T2 ISP");
}

TEST_F(CUnitProgramsTest, FlashCodeChecksumCoversTheImageAndTheBlankRest)
{
    StartScenario("current");
    const std::vector<BYTE> abImage = FirmwareApplication(SF_RELEASE_309, 11);
    // The flash is counted as 0x20000 words. Each blank word adds 0xFF + 0xFF = 510, and the image
    // adds its own bytes. A 0x100-byte image, for example, leaves 0x1FF80 blank words. The reply
    // shows the low 16 bits as four hex digits.
    uint32_t dwSum = 510u * uint32_t(0x20000 - abImage.size() / 2);
    for (BYTE b : abImage)
        dwSum += b;
    char szExpected[32];
    std::snprintf(szExpected, sizeof szExpected, "Checksum: %04x\n", unsigned(dwSum & 0xFFFF));
    EXPECT_EQ(Exchange("CS\n"), szExpected);
}
