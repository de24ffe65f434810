// What the unit leaves for others to read: the transcript, the oracle and the state file.
#include "UnitBenchFixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>

#include "processors/ImageCatalogue.h"
#include "sim/UnitOracle.h"

TEST_F(CUnitBenchTest, TranscriptHasALinePerWriteAndReplyBurst)
{
    StartScenario("current");
    // Each transcript line gives the time in ms, the direction, the baud and the bytes in hex.
    m_pBench->Wait(1520);
    Write("?\n");
    // The second write is stamped 1570.145, not 1569: the 49 ms are counted from when the 2 bytes
    // of the first write end. It is logged at the bench's new baud.
    m_pBench->Wait(49);
    SetBaud(115200);
    Write("\n");
    // 2 bytes at 19200 end 1.1458 ms after the write; the answer follows 1.5 ms later.
    EXPECT_EQ(m_pBench->Unit().Transcript().Text(),
              "1520.000 > 19200 3f0a\n"
              "1522.645 < 19200 5a69647572757a6572205432762076332e30390a\n"
              "1570.145 > 115200 0a\n");
}

TEST_F(CUnitBenchTest, TranscriptSplitsWritesThatAreNotBackToBack)
{
    StartScenario("blank-motherboard");
    Write("S");
    Write("V");  // back to back with the "S": one write, though the loader answers in between
    m_pBench->Wait(10);
    Write("S");
    m_pBench->Wait(50);
    const std::string strText = m_pBench->Unit().Transcript().Text();
    // The first write starts at 0.000. The loader's answers to "S" and "V" appear as two reply
    // lines, and the later "S" gets a line of its own.
    EXPECT_TRUE(std::regex_match(strText, std::regex("0\\.000 > 19200 5356\n"
                                                     "[0-9]+\\.[0-9]{3} < 19200 [0-9a-f]+\n"
                                                     "[0-9]+\\.[0-9]{3} < 19200 3331\n"
                                                     "[0-9]+\\.[0-9]{3} > 19200 53\n"
                                                     "[0-9]+\\.[0-9]{3} < 19200 [0-9a-f]+\n")))
        << strText;
}

namespace {
// Sends a fixed sequence through the device: queries, the loader's way in and out, and the
// interpreter. It waits 700 ms after each command and reads off the reply, then returns the
// transcript for comparison.
std::string RunScript(const std::string& strFaults)
{
    std::string strError;
    std::unique_ptr<CUnitBench> pBench = CUnitBench::ForScenario("current", strFaults, &strError);
    std::unique_ptr<CSerialDevice> pDevice = pBench->Platform().m_pDevices->Open(UNIT_BENCH_DEFAULT_PORT);
    // MAXDWORD_TIMEOUT in the first field and zeros in all the others.
    const CCommTimeouts noWait{MAXDWORD_TIMEOUT, 0, 0, 0, 0};
    pDevice->SetTimeouts(noWait);
    for (const char* pszCommand : {"?\n", "F85352.9\n", "Z\n", "?\n", "S", "X", "?\n", "S3478.9\n", "dP?\n"}) {
        DWORD n = 0;
        pDevice->Write(pszCommand, DWORD(std::strlen(pszCommand)), &n);
        pBench->Wait(700);
        char ac[256];
        pDevice->Read(ac, sizeof ac, &n);
    }
    return pBench->Unit().Transcript().Text();
}
}  // namespace

TEST(UnitDeterminismTest, SameScenarioAndInputsGiveTheSameBytes)
{
    const std::string strPlain = RunScript("");
    // The same scenario and the same inputs give the same transcript, and so do the same faults
    // with the same seed. The faults must change the transcript.
    EXPECT_EQ(RunScript(""), strPlain);
    const std::string strFaulty = RunScript("corrupt=0.05,drop=0.05,seed=11");
    EXPECT_EQ(RunScript("corrupt=0.05,drop=0.05,seed=11"), strFaulty);
    EXPECT_NE(strFaulty, strPlain);
}

TEST(UnitOracleTest, CurrentHoldsTheReleaseEverywhere)
{
    // One line per memory, in a fixed order, each saying whether it matches what CheckRelease309
    // looks for.
    EXPECT_EQ(OracleReport(BuildScenarioMemories(*FindUnitScenario("current"))),
              "check atmega-flash: ok\n"
              "check atmega-eeprom: ok\n"
              "check atmega-fuses: ok\n"
              "check xflash: ok\n"
              "check dsp-flash: ok\n"
              "check oki-internal-flash: ok\n"
              "check oki-external-flash: ok\n"
              "check cpld-config: ok\n"
              "check video-flash: ok\n");
}

TEST(UnitOracleTest, OutdatedDiffersWhereTheOlderReleaseLives)
{
    // The older release leaves the EEPROM and the fuses matching, while every other memory
    // differs.
    EXPECT_EQ(OracleReport(BuildScenarioMemories(*FindUnitScenario("outdated"))),
              "check atmega-flash: differs\n"
              "check atmega-eeprom: ok\n"
              "check atmega-fuses: ok\n"
              "check xflash: differs\n"
              "check dsp-flash: differs\n"
              "check oki-internal-flash: differs\n"
              "check oki-external-flash: differs\n"
              "check cpld-config: differs\n"
              "check video-flash: differs\n");
}

TEST(UnitOracleTest, OneChangedByteIsSeen)
{
    CUnitMemories memories = BuildScenarioMemories(*FindUnitScenario("variant-24"));
    // A changed flags byte makes the EEPROM differ.
    const BYTE bFlags = 0x04;
    memories.Put(UM_ATMEGA_EEPROM, UNIT_EE_HARDWARE_FLAGS, &bFlags, 1);
    const BYTE bStray = 0x5A;
    // A stray byte placed just past the image's end goes unseen.
    memories.Put(UM_XFLASH, XFLASH_IMAGE_BYTES, &bStray, 1);  // past the image: not the installer's
    EXPECT_EQ(OracleReport(memories), "check atmega-flash: ok\ncheck atmega-eeprom: differs\n"
                                      "check atmega-fuses: ok\ncheck xflash: ok\ncheck dsp-flash: ok\n"
                                      "check oki-internal-flash: ok\ncheck oki-external-flash: ok\n"
                                      "check cpld-config: ok\n"
                                      "check video-flash: ok\n");
    // One byte inside the image's end is seen. Index 3 of the checks is the xflash, the fourth
    // line of the report.
    memories.Put(UM_XFLASH, XFLASH_IMAGE_BYTES - 1, &bStray, 1);
    EXPECT_FALSE(CheckRelease309(memories)[3].m_bHolds);
    EXPECT_EQ(OracleReport(BuildScenarioMemories(*FindUnitScenario("blank-motherboard"))),
              "check atmega-flash: differs\ncheck atmega-eeprom: differs\n"
              "check atmega-fuses: ok\ncheck xflash: ok\ncheck dsp-flash: differs\n"
              "check oki-internal-flash: ok\ncheck oki-external-flash: differs\n"
              "check cpld-config: ok\n"
              "check video-flash: ok\n");
}

class CUnitStateFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Built from the run's random seed and the test name, so each test gets its own file in
        // the temporary directory. TearDown removes it.
        m_strPath = (std::filesystem::temp_directory_path() /
                     ("unitstate." + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "." +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                        .string();
    }
    void TearDown() override { std::filesystem::remove(m_strPath); }

    std::string ReadFile() const
    {
        std::ifstream file(m_strPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    void WriteFile(const std::string& str) const
    {
        std::ofstream file(m_strPath, std::ios::binary | std::ios::trunc);
        file.write(str.data(), std::streamsize(str.size()));
    }
    // Expects the load to fail and returns its message.
    std::string LoadError() const
    {
        CUnitMemories memories;
        std::string strError;
        EXPECT_FALSE(memories.Load(m_strPath, &strError));
        return strError;
    }

    std::string m_strPath;
};

TEST_F(CUnitStateFileTest, SavedMemoriesLoadBackWhole)
{
    const CUnitMemories saved = BuildScenarioMemories(*FindUnitScenario("outdated"));
    std::string strError;
    ASSERT_TRUE(saved.Save(m_strPath, &strError)) << strError;
    CUnitMemories loaded;
    ASSERT_TRUE(loaded.Load(m_strPath, &strError)) << strError;
    EXPECT_TRUE(loaded == saved);
}

TEST_F(CUnitStateFileTest, ACorruptFileIsRefusedWithAClearMessage)
{
    ASSERT_TRUE(BuildScenarioMemories(*FindUnitScenario("current")).Save(m_strPath, nullptr));
    const std::string strGood = ReadFile();
    struct CCorruption {
        std::string m_strBytes;
        const char* m_pszMessage;
    };
    std::string strFlipped = strGood;
    // Flipping one bit of the middle byte must fail the checksum.
    strFlipped[strGood.size() / 2] = char(strFlipped[strGood.size() / 2] ^ 0x10);
    std::string strBadVersion = strGood;
    // Offset 8 holds the format version, so setting it to 9 must name version 9.
    strBadVersion[8] = 9;
    // Cutting 100 bytes from the end truncates the memory listed last in g_aUnitMemoryInfo.
    const std::string strLastTruncated = std::string(g_aUnitMemoryInfo[UM_COUNT - 1].m_pszName) + " is truncated";
    const CCorruption aCases[] = {
        {strFlipped, "fails its checksum"},
        {strGood.substr(0, strGood.size() - 100), strLastTruncated.c_str()},
        {"garbage", "not a unit state file"},
        {strBadVersion, "unsupported format version 9"},
        {strGood + "x", "trailing bytes"},
        {"", "not a unit state file"},
    };
    for (const CCorruption& corruption : aCases) {
        WriteFile(corruption.m_strBytes);
        const std::string strError = LoadError();
        EXPECT_NE(strError.find(corruption.m_pszMessage), std::string::npos) << strError;
        // Every message begins with "state file", the path and ": ".
        EXPECT_EQ(strError.rfind("state file " + m_strPath + ": ", 0), 0u) << strError;
    }
    // With the file gone, the message says it cannot be read.
    std::filesystem::remove(m_strPath);
    EXPECT_NE(LoadError().find("cannot be read"), std::string::npos);
}

TEST(UnitBenchPortsTest, OnlyTheChosenPortLeadsToTheUnit)
{
    std::string strError;
    // The bench is built for COM5. COM3 opens nothing, while COM5 leads to the unit.
    std::unique_ptr<CUnitBench> pBench = CUnitBench::ForScenario("current", "", &strError, "\\\\.\\COM5");
    EXPECT_EQ(pBench->Platform().m_pDevices->Open("\\\\.\\COM3"), nullptr);
    EXPECT_NE(pBench->Platform().m_pDevices->Open("\\\\.\\COM5"), nullptr);
}
