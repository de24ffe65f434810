#pragma once
// What the memories say about the code the unit runs: which program the motherboard
// microcontroller's flash holds, the texts it reports, and what starts after a reset.
#include <string>

#include "sim/UnitMemories.h"

enum EUnitProgram : int {
    UP_NONE,  // resetting or booting: nothing listens
    UP_ISP_LOADER,
    UP_APPLICATION,
    UP_DEBUG_INTERPRETER,
    UP_EE_PROGRAMMER,
    UP_COUNT
};

// The identity text of the program in the flash ("Ziduruzer T2v v3.09"); empty when the
// flash holds no program.
std::string FlashProgramText(const CUnitMemories& memories);
// UP_APPLICATION, UP_EE_PROGRAMMER, or UP_NONE for a blank flash.
EUnitProgram FlashProgramKind(const CUnitMemories& memories);
// The resident loader starts the flash program only when the EEPROM marks it programmed.
bool BootMarkersSet(const CUnitMemories& memories);
// What runs once a reset has passed: the flash program, or the ISP loader.
EUnitProgram ProgramAfterReset(const CUnitMemories& memories);

int UnitModel(const CUnitMemories& memories);
int LoaderVersion(const CUnitMemories& memories);  // 310 for the loader of release 3.09 units
std::string LoaderBanner(const CUnitMemories& memories);

// The 16-bit byte sum over the application area the running code reports for "CS".
uint16_t FlashCodeChecksum(const CUnitMemories& memories);
