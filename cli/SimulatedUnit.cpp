#include "cli/DurationText.h"
#include "cli/RunTarget.h"
#include "sim/UnitBench.h"
#include "sim/UnitOracle.h"
#include "sim/UnitScenarios.h"
#include "sim/UnitStateKeeper.h"

namespace {
// The unit behind COM3 in virtual time; the run moves the clock, so 40 minutes of serial
// traffic take seconds.
class CSimulatedUnit final : public CRunTarget {
public:
    explicit CSimulatedUnit(const COptions& options)
        : m_state(options.m_strStateFile), m_strTranscriptFile(options.m_strTranscriptFile)
    {
    }

    bool Start(const COptions& options, std::string* pstrError);
    CPlatform& Platform() override { return m_pBench->Platform(); }
    bool Finish(std::ostream& out, std::string* pstrError) override;

private:
    CUnitStateKeeper m_state;
    std::string m_strTranscriptFile;
    std::unique_ptr<CUnitBench> m_pBench;
    uint64_t m_nStartMs = 0;
};

bool CSimulatedUnit::Start(const COptions& options, std::string* pstrError)
{
    const CUnitScenario& scenario = *FindUnitScenario(options.m_strScenario);
    CUnitMemories memories;
    if (!m_state.Start(BuildScenarioMemories(scenario), &memories, pstrError))
        return false;
    m_pBench = std::make_unique<CUnitBench>(memories, scenario.m_bPresent, options.m_faults);
    m_nStartMs = m_pBench->Clock().NowMs();
    return true;
}

// The oracle's word on each memory, so that no run can claim what the unit does not hold.
bool CSimulatedUnit::Finish(std::ostream& out, std::string* pstrError)
{
    const CUnit& unit = m_pBench->Unit();
    out << OracleReport(unit.Memories()) << "simulated time: " << DurationText(m_pBench->Clock().NowMs() - m_nStartMs)
        << std::endl;
    if (!m_state.Keep(unit.Memories(), pstrError))
        return false;
    return m_strTranscriptFile.empty() || unit.Transcript().WriteTo(m_strTranscriptFile, pstrError);
}
}  // namespace

std::unique_ptr<CRunTarget> StartSimulatedUnit(const COptions& options, std::string* pstrError)
{
    auto pUnit = std::make_unique<CSimulatedUnit>(options);
    if (!pUnit->Start(options, pstrError))
        return nullptr;
    return pUnit;
}
