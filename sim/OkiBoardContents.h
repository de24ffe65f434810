#pragma once
// What the video board's OKI controller holds: its internal boot loader (factory code that
// no installer writes), and what a release's installer puts on the board for its video
// variant and boot loader: the application's blocks, the boot stub, the new boot loader and
// the load table.
#include <string>
#include <vector>

#include "sim/ReleaseContents.h"
#include "sim/UnitMemories.h"

// The flash protection the internal boot loader sets up when it starts, as "P" reports it:
// 0 none, 1 everything (only a chip erase lifts it), 2 the application blocks too until
// "p0", 3 only the loader's own blocks.
enum EOkiProtection : int {
    OKI_PROTECT_NONE,
    OKI_PROTECT_ALL,
    OKI_PROTECT_BLOCKS,
    OKI_PROTECT_LOADER,
};

// "GF9452" on a variant-22 board, "GF9452v" on the others.
const char* OkiChipName(int nVariant);
// The internal boot loader of a board: 0.24 (bCurrent) or an old 0.19.
std::vector<BYTE> OkiInternalLoader(int nVariant, bool bCurrent);
std::string OkiInternalBanner(const CUnitMemories& memories);
EOkiProtection OkiProtectionSetting(const CUnitMemories& memories);
// A GF9452 board always, a GF9452v board whose internal boot loader is older than 0.24.
bool OkiBoardNeedsNewLoader(const CUnitMemories& memories);

// What a release's installer writes on the board the memories describe.
struct COkiPlan {
    bool m_bNewLoader = false;  // boot stub, new boot loader and their table entries
    std::vector<BYTE> m_abApplication;  // the whole internal-flash image
    size_t m_nFirstBlock = 0;           // the blocks it programs
    size_t m_nBlocks = 0;
    std::vector<BYTE> m_abStub;    // block 12
    std::vector<BYTE> m_abLoader;  // sector 38, filled with 0xFF
    std::vector<BYTE> m_abTable;   // sector 0
};
COkiPlan OkiPlan(const CUnitMemories& memories, EScenarioFirmware eFirmware);

// A board as the firmware's installer left it: the application and boot stub always; with
// bLoaderUpToDate a current internal boot loader on GF9452v boards and, in the external
// flash, the new boot loader and the load table; without, an old internal boot loader and
// a blank external flash.
void PutOkiBoard(CUnitMemories& memories, EScenarioFirmware eFirmware, bool bLoaderUpToDate);

// Release 3.09 as its installer leaves it on this board.
bool OkiInternalHolds309(const CUnitMemories& memories);
bool OkiExternalHolds309(const CUnitMemories& memories);
