// Which program answers follows from what the memories hold, and the ways between programs.
#include "UnitBenchFixture.h"

#include "processors/images/ImageTable.h"

namespace {
// Turns each byte that is not a letter or digit into '_', so "blank flash" becomes "blank_flash",
// as gtest parameter names allow. The cast keeps isalnum defined for negative chars.
std::string TestName(const char* psz)
{
    std::string strName = psz;
    for (char& c : strName)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return strName;
}

void PutEeLoader(CUnitMemories& memories)
{
    // Erased first, so none of the previous program remains past the end of the shorter image.
    memories.Erase(UM_ATMEGA_FLASH);
    const std::vector<BYTE> abLoader = FirmwareImage(SF_RELEASE_309, IMG_MB_EE_LOADER_A);
    memories.Put(UM_ATMEGA_FLASH, 0, abLoader.data(), abLoader.size());
}

void ClearBootMarkers(CUnitMemories& memories)
{
    const BYTE abZero[2] = {0, 0};
    memories.Put(UM_ATMEGA_EEPROM, 0, abZero, 2);
}

// A change to the "current" memories, the program the unit should run after start, and its reply
// to "?\n".
struct CSelectionCase {
    const char* m_pszName;
    void (*m_pfnPrepare)(CUnitMemories& memories);
    EUnitProgram m_eExpected;
    const char* m_pszReply;  // to "?\n"
};

// Without the boot markers, the loader runs even when flash holds a program. This holds for both
// the application and the EE loader.
const CSelectionCase g_aSelectionCases[] = {
    {"application", [](CUnitMemories&) {}, UP_APPLICATION, "Ziduruzer T2v v3.09\n"},
    {"blank flash", [](CUnitMemories& m) { m.Erase(UM_ATMEGA_FLASH); }, UP_ISP_LOADER, "??"},
    {"EE loader", PutEeLoader, UP_EE_PROGRAMMER, "Ziduruzer T2v EEPROM Prog v1.01 \n"},
    {"interrupted programming", ClearBootMarkers, UP_ISP_LOADER, "??"},
    {"EE loader interrupted", [](CUnitMemories& m) { PutEeLoader(m); ClearBootMarkers(m); }, UP_ISP_LOADER, "??"},
};
}  // namespace

class CUnitSelectionTest : public CUnitBenchTest, public ::testing::WithParamInterface<CSelectionCase> {};

TEST_P(CUnitSelectionTest, TheMemoriesChooseTheProgram)
{
    CUnitMemories memories = ScenarioMemories("current");
    // The change is made before the start, so the program is chosen from the changed memories.
    GetParam().m_pfnPrepare(memories);
    StartWith(memories);
    EXPECT_EQ(m_pBench->Unit().Running(), GetParam().m_eExpected);
    EXPECT_EQ(Exchange("?\n"), GetParam().m_pszReply);
}

INSTANTIATE_TEST_SUITE_P(Memories, CUnitSelectionTest, ::testing::ValuesIn(g_aSelectionCases),
                         [](const auto& param) { return TestName(param.param.m_pszName); });

TEST_F(CUnitBenchTest, AccessCodeAndZEnterTheLoaderAfterAReset)
{
    StartScenario("current");
    ASSERT_EQ(Exchange("F85352.9\n"), "\n");
    EXPECT_EQ(Exchange("Z\n", 2), "\n");
    EXPECT_EQ(m_pBench->Unit().Running(), UP_NONE);
    Collect(20);
    EXPECT_EQ(m_pBench->Unit().Running(), UP_ISP_LOADER);
    EXPECT_EQ(Exchange("?\n"), "??");
}

TEST_F(CUnitBenchTest, ProgrammerEntersTheLoaderLikeTheApplication)
{
    CUnitMemories memories = ScenarioMemories("current");
    PutEeLoader(memories);
    StartWith(memories);
    ASSERT_EQ(Exchange("F85352.9\n"), "\n");
    // The EEPROM programmer accepts the same code and "Z", and then the loader banner answers "S".
    ASSERT_EQ(Exchange("Z\n", 100), "\n");
    EXPECT_EQ(Exchange("S"), "ZIDURUZER T2v2 ISP");
}

TEST_F(CUnitBenchTest, LoaderLeavesForTheApplicationAfterItsBootTime)
{
    StartScenario("current");
    ASSERT_EQ(Exchange("S3478.9\n"), "\n");
    // From the interpreter, this line enters the loader.
    ASSERT_EQ(Exchange("hxfh86\n", 50), "\n");
    ASSERT_EQ(Exchange("?\n"), "??");
    // "X" is acknowledged with "\r". For a while nothing answers the query, and after 400 ms more
    // the application answers it.
    EXPECT_EQ(Exchange("X", 100), "\r");
    EXPECT_EQ(Exchange("?\n"), "");
    Collect(400);
    EXPECT_EQ(Exchange("?\n"), "Ziduruzer T2v v3.09\n");
}

// The loader's EEPROM write of the markers is what a rerun of the programming ends with.
TEST_F(CUnitBenchTest, AnInterruptedUnitStaysInItsLoaderUntilTheMarkersAreBack)
{
    CUnitMemories memories = ScenarioMemories("current");
    ClearBootMarkers(memories);
    StartWith(memories);
    // With the markers cleared, "X" leads straight back into the loader.
    EXPECT_EQ(Exchange("X", 1000), "\r");
    EXPECT_EQ(Exchange("?\n"), "??");
    const BYTE abMarkers[2] = {UNIT_BOOT_MARKER, UNIT_BOOT_MARKER};
    // Puts the markers into the running unit's memories, as the loader's own EEPROM write would.
    // After that, "X" reaches the application.
    m_pBench->Unit().Memories().Put(UM_ATMEGA_EEPROM, 0, abMarkers, 2);
    EXPECT_EQ(Exchange("X", 1000), "\r");
    EXPECT_EQ(Exchange("?\n"), "Ziduruzer T2v v3.09\n");
}

TEST_F(CUnitBenchTest, PowerComesUpAWhileAfterZoneOneIsSwitchedOn)
{
    StartScenario("current");
    // With zone one off, the interpreter reports 0. Switched on, it reports 1 at once and 9 after
    // 4000 ms.
    ASSERT_EQ(Exchange("P1P0\n"), "\n");
    ASSERT_EQ(Exchange("S3478.9\n"), "\n");
    EXPECT_EQ(Exchange("dP?\n"), "0\n");
    ASSERT_EQ(Exchange("dx\n"), "\n");
    ASSERT_EQ(Exchange("P1P1\n"), "\n");
    ASSERT_EQ(Exchange("S3478.9\n"), "\n");
    EXPECT_EQ(Exchange("dP?\n"), "1\n");
    Collect(4000);
    EXPECT_EQ(Exchange("dP?\n"), "9\n");
}

// A reset drops the zone relays: the application comes back in standby.
TEST_F(CUnitBenchTest, AResetLeavesTheUnitInStandby)
{
    StartScenario("current");
    ASSERT_EQ(Exchange("F85352.9\n"), "\n");
    ASSERT_EQ(Exchange("Z\n", 100), "\n");
    // After the reset, "X" leaves the loader, and zone one is found in standby although the
    // scenario starts with it on.
    ASSERT_EQ(Exchange("X", 600), "\r");
    EXPECT_EQ(Exchange("P1P?\n"), "P1P0\n");
}

struct CScenarioCase {
    const char* m_pszScenario;
    const char* m_pszReply;
};

class CUnitScenarioTest : public CUnitBenchTest, public ::testing::WithParamInterface<CScenarioCase> {};

TEST_P(CUnitScenarioTest, ScenarioAnswersTheQueryAsItsUnitWould)
{
    StartScenario(GetParam().m_pszScenario);
    EXPECT_EQ(Exchange("?\n"), GetParam().m_pszReply);
}

// Each scenario's answer to the query. A blank motherboard answers from the loader, and "no-unit"
// answers nothing.
INSTANTIATE_TEST_SUITE_P(Scenarios, CUnitScenarioTest,
                         ::testing::Values(CScenarioCase{"current", "Ziduruzer T2v v3.09\n"},
                                           CScenarioCase{"outdated", "Ziduruzer T2v v3.05\n"},
                                           CScenarioCase{"blank-motherboard", "??"},
                                           CScenarioCase{"variant-22", "Ziduruzer T2v v3.09\n"},
                                           CScenarioCase{"variant-24", "Ziduruzer T2v v3.09\n"},
                                           CScenarioCase{"no-serial", "Ziduruzer T2v v3.09\n"},
                                           CScenarioCase{"dsp56367", "Ziduruzer T2v v3.09\n"},
                                           CScenarioCase{"other-model", "Ziduruzer T2 v3.09\n"},
                                           CScenarioCase{"no-unit", ""}),
                         [](const auto& param) { return TestName(param.param.m_pszScenario); });

TEST(UnitScenariosTest, EveryScenarioOfTheTableIsTested)
{
    // The count and the name list must both change whenever a scenario is added to the table.
    EXPECT_EQ(g_nUnitScenarios, 9u);
    EXPECT_EQ(UnitScenarioNames(),
              "current, outdated, blank-motherboard, variant-22, variant-24, no-serial, dsp56367, other-model, no-unit");
}

TEST(UnitScenariosTest, SerialNumberRecordIsValidOnlyWhereTheScenarioSaysSo)
{
    // The serial record sits at EEPROM offset 0x40: up to 8 non-zero bytes, a zero after them if
    // there are fewer than 8, then a 16-bit sum of the bytes. For example, three bytes leave the
    // zero at 0x43 and the sum at 0x44. With eight bytes there is no zero, and the sum is at 0x48.
    for (size_t i = 0; i < g_nUnitScenarios; ++i) {
        const CUnitScenario& scenario = g_aUnitScenarios[i];
        const CUnitMemories memories = BuildScenarioMemories(scenario);
        uint16_t wSum = 0;
        size_t n = 0;
        for (; n < 8 && memories.At(UM_ATMEGA_EEPROM, 0x40 + n) != 0; ++n)
            wSum = uint16_t(wSum + memories.At(UM_ATMEGA_EEPROM, 0x40 + n));
        const size_t nSumAt = 0x40 + n + (n < 8 ? 1 : 0);
        // The sum is stored low byte first.
        const uint16_t wStored = uint16_t(memories.At(UM_ATMEGA_EEPROM, nSumAt) |
                                          memories.At(UM_ATMEGA_EEPROM, nSumAt + 1) << 8);
        EXPECT_EQ(wStored == wSum, scenario.m_bSerialNumber) << scenario.m_pszName;
    }
}

TEST(UnitScenariosTest, HardwareRecordFollowsTheScenario)
{
    const CUnitMemories memories = BuildScenarioMemories(*FindUnitScenario("variant-24"));
    // Both the hardware record and the EEPROM flags byte follow the scenario. An unknown name
    // gives nullptr.
    EXPECT_EQ(memories.At(UM_HARDWARE, UNIT_HW_VIDEO_VARIANT), 24);
    EXPECT_EQ(memories.At(UM_ATMEGA_EEPROM, UNIT_EE_HARDWARE_FLAGS), 0x44);
    EXPECT_EQ(BuildScenarioMemories(*FindUnitScenario("dsp56367")).At(UM_HARDWARE, UNIT_HW_DSP_KIND), 2);
    EXPECT_EQ(FindUnitScenario("nonsense"), nullptr);
}
