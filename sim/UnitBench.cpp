/*
 * Builds a complete simulated bench from given memories or a named scenario, and lets virtual time
 * pass. The constructor joins the unit, the line and the device provider. Wait moves the virtual
 * clock, then runs the scheduler up to it.
 */
#include "sim/UnitBench.h"

#include "sim/UnitScenarios.h"

CUnitBench::CUnitBench(const CUnitMemories& memories, bool bPresent, const CFaultSpec& faults,
                       const std::string& strPortName)
    : m_unit(m_scheduler, m_link, memories, faults)
{
    m_line.Connect(&m_unit);
    m_devices.Connect(strPortName, m_line);
    if (bPresent)
        m_unit.SwitchOn();
}

CUnitBench::~CUnitBench()
{
    // Members are destroyed in reverse order, so the unit goes before the line; unhooking it first
    // stops the line reaching a destroyed unit.
    m_line.Connect(nullptr);
}

std::unique_ptr<CUnitBench> CUnitBench::ForScenario(const std::string& strScenario, const std::string& strFaults,
                                                    std::string* pstrError, const std::string& strPortName)
{
    const CUnitScenario* pScenario = FindUnitScenario(strScenario);
    if (pScenario == nullptr) {
        *pstrError = "unknown scenario \"" + strScenario + "\" (" + UnitScenarioNames() + ")";
        return nullptr;
    }
    CFaultSpec faults;
    if (!ParseFaultSpec(strFaults, &faults, pstrError))
        return nullptr;
    return std::make_unique<CUnitBench>(BuildScenarioMemories(*pScenario), pScenario->m_bPresent, faults, strPortName);
}

void CUnitBench::Wait(uint64_t nMs)
{
    // Events that fall due by the clock's new time fire here.
    m_clock.Sleep(DWORD(nMs));
    m_scheduler.RunUntil(m_clock.NowNs());
}
