// Whole installation runs against each simulated scenario, in virtual time.
#include <gtest/gtest.h>

#include <algorithm>

#include "InstallationRunFixture.h"
#include "sim/UnitOracle.h"

namespace {
// Status texts the run posts, compared exactly with the collected status list, so any change to
// the run's wording has to be made here too.
const char FOUND[] = "Ziduruzer T2v found";
const char NOT_THIS_PRODUCT[] = "***Warning No Ziduruzer T2v found";
const char NO_UNIT[] =
    "Warning : Unable to locate Vivora hardware on any serial port. Check cable connection and try again";
const char DSP56367_FOUND[] = "DSP56367 module found.";
const char EEPROM_STEP[] = "Programming/Verifying EEPROM...Please Wait";
const char EEPROM_FAILED[] = "***EEPROM Programming Failed...Please try again";
const char UPLOADING_PROGRAMMER[] = "Uploading video processor uC FLASH programmer...Please Wait";

// One scenario row: the bench scenario name, the closing result, the last status text, whether the
// full-path text appears, and how many serial-number questions were asked.
struct CScenarioCase {
    const char* m_pszScenario;
    int m_nResult;
    const char* m_pszLastStatus;
    bool m_bFullPath;
    int m_nAsked;  // serial-number questions
};

// Makes gtest output name a failing parameter by its scenario only.
void PrintTo(const CScenarioCase& test, std::ostream* pStream)
{
    *pStream << test.m_pszScenario;
}

// Only no-serial expects one serial-number question. The three failing scenarios end with result
// 0, and their last status gives the reason.
const CScenarioCase g_aScenarios[] = {
    {"current", 1, RUN_COMPLETE, false, 0},
    {"outdated", 1, RUN_COMPLETE, true, 0},
    {"blank-motherboard", 1, RUN_COMPLETE, true, 0},
    {"variant-22", 1, RUN_COMPLETE, false, 0},
    {"variant-24", 1, RUN_COMPLETE, false, 0},
    {"no-serial", 1, RUN_COMPLETE, false, 1},
    {"dsp56367", 0, DSP56367_FOUND, false, 0},
    {"other-model", 0, NOT_THIS_PRODUCT, false, 0},
    {"no-unit", 0, NO_UNIT, false, 0},
};

class InstallationRunScenario : public CInstallationRunTest, public ::testing::WithParamInterface<CScenarioCase> {};

// The bench's clock, noting each pause the run takes with the status text it is taken under.
class CPauseRecordingClock : public CClock {
public:
    // Keeps a reference to the fixture's m_pRunning, not its value. Sleep then sees the thread
    // that RunOn sets after this clock is built, and null outside a run.
    CPauseRecordingClock(CClock& clock, CInstallerThread* const& pRun) : m_clock(clock), m_pRun(pRun) {}
    uint64_t NowMs() override { return m_clock.NowMs(); }
    std::tm LocalTime() override { return m_clock.LocalTime(); }
    void Sleep(DWORD nMilliseconds) override
    {
        // The status is read when the pause starts, so each pause is paired with the text shown at
        // that moment; with no thread running, an empty text is recorded.
        m_aPauses.emplace_back(nMilliseconds, m_pRun ? m_pRun->m_strStatus : std::string());
        // Passes the sleep on so the bench's virtual time still advances.
        m_clock.Sleep(nMilliseconds);
    }

    std::vector<std::pair<DWORD, std::string>> m_aPauses;  // read once the run has ended

private:
    CClock& m_clock;
    CInstallerThread* const& m_pRun;
};

// Every programmable memory's bytes, to tell a run that wrote nothing.
std::vector<std::vector<BYTE>> Contents(CUnitBench& bench)
{
    std::vector<std::vector<BYTE>> aab;
    // One entry per memory index from 0 to UM_COUNT-1 in order, so two snapshots compare element
    // by element.
    for (int nMemory = 0; nMemory < UM_COUNT; ++nMemory)
        aab.push_back(bench.Unit().Memories().Bytes(EUnitMemory(nMemory)));
    return aab;
}
}  // namespace

// Runs each scenario once. Checks the closing message, the last status, the full-path marker, the
// prompt count, the oracle (only on success) and cursor balance.
TEST_P(InstallationRunScenario, EndsAsTheUnitCallsFor)
{
    const CScenarioCase& test = GetParam();
    std::unique_ptr<CUnitBench> pBench = Bench(test.m_pszScenario);
    ASSERT_NE(nullptr, pBench);
    const CRunSeen seen = RunOn(*pBench);
    EXPECT_EQ(test.m_nResult, seen.m_nResult);
    EXPECT_EQ(0u, seen.m_bAborted);
    ASSERT_FALSE(seen.m_astrStatus.empty());
    // EXPECT_EQ on a const char* and a std::string compares the text, not pointers.
    EXPECT_EQ(test.m_pszLastStatus, seen.m_astrStatus.back());
    EXPECT_EQ(test.m_bFullPath, seen.Posted(RUN_FULL_PATH));
    EXPECT_EQ(test.m_nAsked, m_prompt.m_nAsked);
    if (test.m_nResult == 1) {
        // A report line containing "differs" means some memory does not hold the release; the
        // whole report is printed on failure.
        EXPECT_EQ(OracleReport(pBench->Unit().Memories()).find("differs"), std::string::npos)
            << OracleReport(pBench->Unit().Memories());
    }
    // Every Begin needs a matching End with no nesting, whether the scenario succeeds or fails.
    EXPECT_FALSE(m_cursor.m_bUnbalanced);
    EXPECT_EQ(0, m_cursor.m_nDepth);
}

// Test names are the scenario names with hyphens turned into underscores, since gtest names allow
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, InstallationRunScenario, ::testing::ValuesIn(g_aScenarios),
                         [](const auto& param) {
                             std::string strName = param.param.m_pszScenario;
                             std::replace(strName.begin(), strName.end(), '-', '_');
                             return strName;
                         });

using InstallationRun = CInstallationRunTest;

TEST_F(InstallationRun, CurrentUnitTakesTheQuickPathAndWritesNothing)
{
    std::unique_ptr<CUnitBench> pBench = Bench("current");
    ASSERT_NE(nullptr, pBench);
    // A snapshot of every memory before the run; equality afterward shows nothing was written.
    const std::vector<std::vector<BYTE>> aabBefore = Contents(*pBench);
    const CRunSeen seen = RunOn(*pBench);
    EXPECT_EQ(1, seen.m_nResult);
    EXPECT_TRUE(aabBefore == Contents(*pBench)) << "a memory was written";
    // Both write prefixes are counted through the unit's transcript and must stay at zero.
    EXPECT_EQ(0u, WritesStartingWith(*pBench, "ded"));
    EXPECT_EQ(0u, WritesStartingWith(*pBench, "dea"));
    EXPECT_EQ(1, std::count(seen.m_astrStatus.begin(), seen.m_astrStatus.end(), UPLOADING_PROGRAMMER))
        << "only in the first pass";
}

// The full path reprograms everything in order and then leaves a unit a rerun finds current.
TEST_F(InstallationRun, OutdatedUnitIsReprogrammedInOrderAndASecondRunWritesNothing)
{
    std::unique_ptr<CUnitBench> pBench = Bench("outdated");
    ASSERT_NE(nullptr, pBench);
    const CRunSeen seen = RunOn(*pBench);
    ASSERT_EQ(1, seen.m_nResult);
    const char* const apszOrder[] = {RUN_FULL_PATH,
                                     "Programming Flash with EE Loader...Please Wait",
                                     EEPROM_STEP,
                                     "EE Programming Done. Programming Flash...Please Wait",
                                     "Programming DSP FLASH Core0...Please Wait",
                                     "Programming DSP FLASH Core1...Please Wait",
                                     "Programming OKI internal FLASH: boot stub application...Please Wait",
                                     "Programming OKI external FLASH: new boot loader...Please Wait",
                                     "Programming OKI internal FLASH...Please Wait",
                                     "Verifying CPLD...Please Wait",
                                     "Programming CPLD...Please Wait",
                                     UPLOADING_PROGRAMMER,
                                     "Verifying video processor uC FLASH...Please Wait",
                                     RUN_COMPLETE};
    // Checks adjacent pairs, so the whole list must form a chain. For the programmer-upload text,
    // which is posted twice, the search for the next text starts from its first posting.
    for (size_t n = 1; n < std::size(apszOrder); ++n)
        EXPECT_TRUE(seen.PostedBefore(apszOrder[n - 1], apszOrder[n])) << apszOrder[n - 1] << " / " << apszOrder[n];
    EXPECT_EQ(2, std::count(seen.m_astrStatus.begin(), seen.m_astrStatus.end(), UPLOADING_PROGRAMMER))
        << "once before the passes, once in the first";

    // A fault-free second bench built from the memories the first run left, so the rerun sees the
    // reprogrammed unit.
    std::unique_ptr<CUnitBench> pAgain = BenchWith(pBench->Unit().Memories());
    const std::vector<std::vector<BYTE>> aabBefore = Contents(*pAgain);
    const CRunSeen again = RunOn(*pAgain);
    EXPECT_EQ(1, again.m_nResult);
    EXPECT_FALSE(again.Posted(RUN_FULL_PATH));
    EXPECT_TRUE(aabBefore == Contents(*pAgain)) << "a memory was written";
}

// The module's name stays on the status line a second before the run ends.
TEST_F(InstallationRun, AnotherDSPModuleIsNamedAndTheRunPausesBeforeItEnds)
{
    std::unique_ptr<CUnitBench> pBench = Bench("dsp56367");
    ASSERT_NE(nullptr, pBench);
    // The recorder reads m_pRunning by reference. RunOn fills it while the run is live, so each
    // recorded pause carries the status shown then.
    CPauseRecordingClock clock(pBench->Clock(), m_pRunning);
    // Installed before RunOn so every sleep the run takes goes through the recorder.
    pBench->Platform().m_pClock = &clock;
    const CRunSeen seen = RunOn(*pBench);
    EXPECT_EQ(0, seen.m_nResult);
    EXPECT_EQ(DSP56367_FOUND, seen.m_astrStatus.back());
    // Exactly one pause of 1000 ms must be taken while the module's text is the status.
    const std::pair<DWORD, std::string> pause(1000, DSP56367_FOUND);
    EXPECT_EQ(1, std::count(clock.m_aPauses.begin(), clock.m_aPauses.end(), pause));
}

TEST_F(InstallationRun, UnitFoundInItsLoaderGoesStraightToTheFullPath)
{
    std::unique_ptr<CUnitBench> pBench = Bench("blank-motherboard");
    ASSERT_NE(nullptr, pBench);
    const CRunSeen seen = RunOn(*pBench);
    ASSERT_GE(seen.m_astrStatus.size(), 3u);
    // Index 1 is the found text and index 2 the full-path text, so nothing is posted between
    // finding the unit and choosing the full path.
    EXPECT_EQ(FOUND, seen.m_astrStatus[1]);
    EXPECT_EQ(RUN_FULL_PATH, seen.m_astrStatus[2]) << "no DSP detection, no flash checksum first";
}

// Abort pressed while the quick path's EEPROM step runs: the step ends, the run stops at the
// check after it, and the step is not counted as failed.
TEST_F(InstallationRun, AbortDuringTheQuickEEPROMStepStopsWithoutCountingIt)
{
    // Starts from one recorded failure so the test can see that an aborted step leaves the count
    // at 1. The global is set back to 0 at the end because later tests read it.
    g_nEEPROMFailures = 1;
    std::unique_ptr<CUnitBench> pBench = Bench("current");
    ASSERT_NE(nullptr, pBench);
    // Abort is pressed as the first busy-cursor step begins, which on the current scenario is the
    // EEPROM step.
    const CRunSeen seen = RunOn(*pBench, true);
    EXPECT_EQ(1u, seen.m_bAborted);
    EXPECT_EQ(0, seen.m_nResult);
    EXPECT_EQ(EEPROM_STEP, seen.m_astrStatus.back());
    EXPECT_EQ(1, g_nEEPROMFailures);
    EXPECT_EQ(0, m_cursor.m_nDepth);
    g_nEEPROMFailures = 0;
}

// Two quick runs that fail at the EEPROM (power lost during the step) send the third run down
// the full path, which starts the count again.
TEST_F(InstallationRun, TwoFailedQuickEEPROMStepsSendTheNextRunDownTheFullPath)
{
    // The failure count is a global that outlives each bench and run, which is how two failed runs
    // steer the third.
    g_nEEPROMFailures = 0;
    uint64_t nEEPROMStartMs = 0;
    {
        std::unique_ptr<CUnitBench> pProbe = Bench("current");
        ASSERT_NE(nullptr, pProbe);
        CUnitBench* pClockOf = pProbe.get();
        // A clean probe run records the virtual time at which the first busy-cursor step begins.
        m_cursor.m_fnOnBegin = [&](int nBegun) {
            if (nBegun == 1)
                nEEPROMStartMs = pClockOf->Clock().NowMs();
        };
        ASSERT_EQ(1, RunOn(*pProbe).m_nResult);
        m_cursor.m_fnOnBegin = nullptr;
    }
    // Power is cut 500 ms into that step. Virtual time repeats the same moment on every bench: a
    // step starting at 12000 ms gives powerloss=12500.
    const std::string strPowerCut = "powerloss=" + std::to_string(nEEPROMStartMs + 500);
    for (int nRun = 1; nRun <= 2; ++nRun) {
        std::unique_ptr<CUnitBench> pBench = Bench("current", strPowerCut);
        ASSERT_NE(nullptr, pBench);
        const CRunSeen seen = RunOn(*pBench);
        EXPECT_EQ(0, seen.m_nResult);
        EXPECT_TRUE(seen.Posted(EEPROM_FAILED));
        // Each failed quick EEPROM step adds one: 1 after the first run, 2 after the second.
        EXPECT_EQ(nRun, g_nEEPROMFailures);
    }
    // With two failures recorded, this fault-free run takes the full path and ends with the count
    // back at 0.
    std::unique_ptr<CUnitBench> pBench = Bench("current");
    ASSERT_NE(nullptr, pBench);
    const CRunSeen seen = RunOn(*pBench);
    EXPECT_TRUE(seen.Posted(RUN_FULL_PATH));
    EXPECT_EQ(1, seen.m_nResult);
    EXPECT_EQ(0, g_nEEPROMFailures);
}
