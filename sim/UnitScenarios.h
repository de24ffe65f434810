#pragma once
// The named starting states of the simulated unit: what its memories hold and what is fitted.
#include <cstddef>
#include <string>
#include <vector>

#include "sim/ReleaseContents.h"
#include "sim/UnitMemories.h"

struct CUnitScenario {
    const char* m_pszName;
    bool m_bPresent;  // false: nothing at the far end of the cable
    int m_nModel;
    EScenarioFirmware m_eFirmware;
    bool m_bFlashProgrammed;  // false: the motherboard microcontroller's flash is erased
    bool m_bSerialNumber;     // a valid serial number record at EEPROM 0x40
    int m_nVideoVariant;      // 22 GF9452 board; 23, 24 GF9452v board
    bool m_bNewOkiLoader;     // the video board's boot loader is as release 3.09 wants it (else an old one)
    int m_nDspKind;           // 3 DSP56720, 2 DSP56367
};

extern const CUnitScenario g_aUnitScenarios[];
extern const size_t g_nUnitScenarios;

// Null for a name no scenario has.
const CUnitScenario* FindUnitScenario(const std::string& strName);
std::string UnitScenarioNames();  // "current, outdated, ..." for messages
CUnitMemories BuildScenarioMemories(const CUnitScenario& scenario);
