/*
 * Decides memory by memory whether the bytes match release 3.09. A table pairs each memory with
 * its check. CheckRelease309 runs the checks in table order and names each one from
 * g_aUnitMemoryInfo.
 */
#include "sim/UnitOracle.h"

#include <algorithm>

#include "sim/CpldConfig.h"
#include "sim/DspFlash.h"
#include "sim/OkiBoardContents.h"
#include "sim/ReleaseContents.h"
#include "sim/UnitFirmware.h"
#include "sim/VideoFlashContents.h"

namespace {
// The memory begins with abExpected.
bool Holds(const CUnitMemories& memories, EUnitMemory eMemory, const std::vector<BYTE>& abExpected)
{
    const std::vector<BYTE>& abMemory = memories.Bytes(eMemory);
    // A prefix test: memory bytes past abExpected are not compared, and a memory shorter than
    // abExpected never holds.
    return abExpected.size() <= abMemory.size() && std::equal(abExpected.begin(), abExpected.end(), abMemory.begin());
}

// The whole flash: the application, then erased words.
bool FlashHolds309(const CUnitMemories& memories)
{
    std::vector<BYTE> abExpected = FirmwareApplication(SF_RELEASE_309, UnitModel(memories));
    // Padding with 0xFF makes the whole flash count, so any stray bytes after the application fail
    // the check.
    abExpected.resize(memories.Bytes(UM_ATMEGA_FLASH).size(), 0xFF);
    return Holds(memories, UM_ATMEGA_FLASH, abExpected);
}

bool EepromHolds309(const CUnitMemories& memories)
{
    return BootMarkersSet(memories) &&
           memories.At(UM_ATMEGA_EEPROM, UNIT_EE_HARDWARE_FLAGS) == InstalledHardwareFlagsByte(memories);
}

// Boards 8 and 12 keep the fuses their loader sets; the installer leaves them alone there.
bool FusesHold309(const CUnitMemories& memories)
{
    const int nModel = UnitModel(memories);
    // On every other model the fuses must begin with g_abInstalledFuses.
    return nModel == 8 || nModel == 12 ||
           Holds(memories, UM_ATMEGA_FUSES, std::vector<BYTE>(std::begin(g_abInstalledFuses), std::end(g_abInstalledFuses)));
}

// The image's pages; the flash past them is not the installer's.
bool XFlashHolds309(const CUnitMemories& memories)
{
    return Holds(memories, UM_XFLASH, FirmwareXFlashImage(SF_RELEASE_309, UnitModel(memories)));
}

struct COracleRow {
    EUnitMemory m_eMemory;
    bool (*m_pfnHolds)(const CUnitMemories& memories);
};
// Nine rows, one for each memory except UM_HARDWARE, which is never checked.
constexpr COracleRow g_aOracle[] = {
    {UM_ATMEGA_FLASH, FlashHolds309},
    {UM_ATMEGA_EEPROM, EepromHolds309},
    {UM_ATMEGA_FUSES, FusesHold309},
    {UM_XFLASH, XFlashHolds309},
    {UM_DSP_FLASH, DspFlashHolds309},
    {UM_OKI_INTERNAL_FLASH, OkiInternalHolds309},
    {UM_OKI_EXTERNAL_FLASH, OkiExternalHolds309},
    {UM_CPLD_CONFIG, CpldConfigHolds309},
    {UM_VIDEO_FLASH, VideoFlashHolds309},
};
}  // namespace

std::vector<COracleCheck> CheckRelease309(const CUnitMemories& memories)
{
    std::vector<COracleCheck> aChecks;
    for (const COracleRow& row : g_aOracle)
        aChecks.push_back(COracleCheck{g_aUnitMemoryInfo[row.m_eMemory].m_pszName, row.m_pfnHolds(memories)});
    return aChecks;
}

std::string OracleReport(const CUnitMemories& memories)
{
    std::string strReport;
    for (const COracleCheck& check : CheckRelease309(memories))
        strReport += std::string("check ") + check.m_pszMemory + (check.m_bHolds ? ": ok\n" : ": differs\n");
    return strReport;
}
