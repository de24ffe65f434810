// Power lost at moments spread over every phase of a full run: the run never reports a
// success the unit does not have, and the next run without faults mends the unit.
#include <gtest/gtest.h>

#include <vector>

#include "InstallationRunFixture.h"
#include "sim/UnitOracle.h"

namespace {
// A moment inside each stretch between two long steps of a clean run, and in the last one.
std::vector<uint64_t> MomentsInEveryPhase(const std::vector<uint64_t>& anStepStartMs, uint64_t nEndMs)
{
    std::vector<uint64_t> anMoments;
    for (size_t n = 0; n < anStepStartMs.size(); ++n) {
        const uint64_t nNextMs = n + 1 < anStepStartMs.size() ? anStepStartMs[n + 1] : nEndMs;
        anMoments.push_back((anStepStartMs[n] + nNextMs) / 2);
    }
    return anMoments;
}
}  // namespace

using InstallationRunPowerLoss = CInstallationRunTest;

TEST_F(InstallationRunPowerLoss, NeverReportsAFalseSuccessAndTheNextRunMends)
{
    std::vector<uint64_t> anStepStartMs;
    uint64_t nEndMs = 0;
    {
        std::unique_ptr<CUnitBench> pClean = Bench("outdated");
        ASSERT_NE(nullptr, pClean);
        CUnitBench* pClock = pClean.get();
        m_cursor.m_fnOnBegin = [&](int) { anStepStartMs.push_back(pClock->Clock().NowMs()); };
        ASSERT_EQ(1, RunOn(*pClean).m_nResult);
        m_cursor.m_fnOnBegin = nullptr;
        nEndMs = pClean->Clock().NowMs();
    }
    ASSERT_GE(anStepStartMs.size(), 8u) << "every long step of a full run shows the busy cursor";
    for (uint64_t nCutMs : MomentsInEveryPhase(anStepStartMs, nEndMs)) {
        SCOPED_TRACE("power lost at " + std::to_string(nCutMs) + " ms");
        std::unique_ptr<CUnitBench> pCut = Bench("outdated", "powerloss=" + std::to_string(nCutMs));
        ASSERT_NE(nullptr, pCut);
        const CRunSeen cut = RunOn(*pCut);
        if (cut.m_nResult == 1) {
            EXPECT_EQ(std::string::npos, OracleReport(pCut->Unit().Memories()).find("differs"))
                << "a success the unit does not have";
        }
        std::unique_ptr<CUnitBench> pMend = BenchWith(pCut->Unit().Memories());
        EXPECT_EQ(1, RunOn(*pMend).m_nResult);
        EXPECT_EQ(std::string::npos, OracleReport(pMend->Unit().Memories()).find("differs"))
            << OracleReport(pMend->Unit().Memories());
    }
}
