#pragma once
// The unit's three power zones and the main supply behind zone 1. Switching zone 1 on starts
// the supply; the processors behind it are up a while later. The state is worked out from
// the time it is asked at, so nothing needs to be scheduled.
#include <cstdint>

class CUnitPower {
public:
    static constexpr int ZONES = 3;
    // What "dP?" reports: 0 standby, 1 supply on and processors starting, 9 up.
    static constexpr int STANDBY = 0;
    static constexpr int STARTING = 1;
    static constexpr int UP = 9;

    // Every zone off: how the unit comes out of a reset.
    void Reset();
    // Zone 1 on with everything up since nNowNs: a unit switched on long before.
    void AlreadyOn(uint64_t nNowNs);
    bool ZoneOn(int nZone) const { return m_abZoneOn[nZone - 1]; }
    void SetZone(int nZone, bool bOn, uint64_t nNowNs);
    int State(uint64_t nNowNs) const;
    // When the processors came (or come) up after zone 1 was last switched on; another value
    // means they have been off since.
    uint64_t UpAtNs() const { return m_nUpAtNs; }

private:
    bool m_abZoneOn[ZONES] = {};
    uint64_t m_nUpAtNs = 0;
};
