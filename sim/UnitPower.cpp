#include "sim/UnitPower.h"

#include "sim/SimScheduler.h"

namespace {
// From the supply relay closing to the DSP and video processors answering their buses.
constexpr uint64_t kPowerUpNs = 3500 * SIM_NS_PER_MS;
}  // namespace

void CUnitPower::Reset()
{
    for (bool& bOn : m_abZoneOn)
        bOn = false;
}

void CUnitPower::AlreadyOn(uint64_t nNowNs)
{
    Reset();
    m_abZoneOn[0] = true;
    m_nUpAtNs = nNowNs;
}

void CUnitPower::SetZone(int nZone, bool bOn, uint64_t nNowNs)
{
    if (nZone == 1 && bOn && !m_abZoneOn[0])
        m_nUpAtNs = nNowNs + kPowerUpNs;
    m_abZoneOn[nZone - 1] = bOn;
}

int CUnitPower::State(uint64_t nNowNs) const
{
    if (!m_abZoneOn[0])
        return STANDBY;
    return nNowNs >= m_nUpAtNs ? UP : STARTING;
}
