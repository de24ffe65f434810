/*
 * Holds the fixed table of named unit scenarios and turns one of them into a full set of unit
 * memories. FindUnitScenario and UnitScenarioNames only read the table. BuildScenarioMemories
 * starts from an empty CUnitMemories and has one writer per memory fill it from the scenario's
 * fields; the model, firmware and loader choices decide which bytes go in. PutHardware runs before
 * PutMotherboard, so the motherboard EEPROM's third byte is worked out from memories that already
 * hold the hardware record.
 */
#include "sim/UnitScenarios.h"

#include <algorithm>

#include "processors/images/ImageTable.h"
#include "sim/CpldConfig.h"
#include "sim/DspFlash.h"
#include "sim/OkiBoardContents.h"
#include "sim/VideoFlashContents.h"

namespace {
constexpr int kModelT2v = 11;
constexpr int kModelT2 = 10;
constexpr int kDsp56720 = 3;
constexpr int kDsp56367 = 2;
constexpr BYTE kLoaderVersion = 31;  // "31": 3.10, a 9.216 MHz board
constexpr const char* kSerialNumber = "21090417";
}  // namespace

// Rows differ from "current" only in the fields their condition needs. "no-unit" still gets full
// memories, since only m_bPresent differs; ServeUnit then never switches it on.
const CUnitScenario g_aUnitScenarios[] = {
    // name                present model       firmware        flash  serial video newOKI DSP
    {"current",            true,  kModelT2v, SF_RELEASE_309, true,  true,  23, true,  kDsp56720},
    {"outdated",           true,  kModelT2v, SF_OLDER,       true,  true,  23, false, kDsp56720},
    {"blank-motherboard",  true,  kModelT2v, SF_RELEASE_309, false, true,  23, false, kDsp56720},
    {"variant-22",         true,  kModelT2v, SF_RELEASE_309, true,  true,  22, true,  kDsp56720},
    {"variant-24",         true,  kModelT2v, SF_RELEASE_309, true,  true,  24, true,  kDsp56720},
    {"no-serial",          true,  kModelT2v, SF_RELEASE_309, true,  false, 23, true,  kDsp56720},
    {"dsp56367",           true,  kModelT2v, SF_RELEASE_309, true,  true,  23, true,  kDsp56367},
    {"other-model",        true,  kModelT2,  SF_OTHER_MODEL, true,  true,  23, true,  kDsp56720},
    {"no-unit",            false, kModelT2v, SF_RELEASE_309, true,  true,  23, true,  kDsp56720},
};
// Computed here, where the array's bound is known; the header's extern declaration carries no
// size.
const size_t g_nUnitScenarios = std::size(g_aUnitScenarios);

const CUnitScenario* FindUnitScenario(const std::string& strName)
{
    // Exact, case-sensitive comparison with the table names; the first matching row wins, and a
    // miss gives null.
    auto it = std::find_if(std::begin(g_aUnitScenarios), std::end(g_aUnitScenarios),
                           [&](const CUnitScenario& scenario) { return strName == scenario.m_pszName; });
    return it == std::end(g_aUnitScenarios) ? nullptr : it;
}

std::string UnitScenarioNames()
{
    std::string strNames;
    for (const CUnitScenario& scenario : g_aUnitScenarios)
        strNames += (strNames.empty() ? "" : ", ") + std::string(scenario.m_pszName);
    return strNames;
}

namespace {
void PutHardware(CUnitMemories& memories, const CUnitScenario& scenario)
{
    // Five bytes in a fixed order: model, loader version, video variant, DSP kind, then a zero.
    // The int fields are cut to a byte, which holds the table's values.
    const BYTE abHardware[] = {BYTE(scenario.m_nModel), kLoaderVersion, BYTE(scenario.m_nVideoVariant),
                               BYTE(scenario.m_nDspKind), 0};
    memories.Put(UM_HARDWARE, 0, abHardware, sizeof abHardware);
}

// An erased flash is what an interrupted programming leaves: the loader's chip erase, with
// the boot markers already cleared; the rest of the EEPROM survives (EESAVE is programmed).
void PutMotherboard(CUnitMemories& memories, const CUnitScenario& scenario)
{
    // The same byte fills both marker slots: UNIT_BOOT_MARKER, or 0x00 when the flash is erased.
    const BYTE bMarker = scenario.m_bFlashProgrammed ? UNIT_BOOT_MARKER : 0x00;
    // The third byte is derived from the memories as filled so far, which already include the
    // hardware record.
    const BYTE abEeprom[] = {bMarker, bMarker, InstalledHardwareFlagsByte(memories)};
    memories.Put(UM_ATMEGA_EEPROM, 0, abEeprom, sizeof abEeprom);
    memories.Put(UM_ATMEGA_FUSES, 0, g_abInstalledFuses, sizeof g_abInstalledFuses);
    // Left out only for "no-serial"; nothing is written in the record's place.
    if (scenario.m_bSerialNumber)
        PutSerialNumberRecord(memories, kSerialNumber);
    if (scenario.m_bFlashProgrammed) {
        // The image depends on both firmware and model, so "other-model" gets one built for its
        // own model.
        const std::vector<BYTE> abApplication = FirmwareApplication(scenario.m_eFirmware, scenario.m_nModel);
        memories.Put(UM_ATMEGA_FLASH, 0, abApplication.data(), abApplication.size());
    }
}
}  // namespace

CUnitMemories BuildScenarioMemories(const CUnitScenario& scenario)
{
    CUnitMemories memories;
    PutHardware(memories, scenario);
    PutMotherboard(memories, scenario);
    PutOkiBoard(memories, scenario.m_eFirmware, scenario.m_bNewOkiLoader);
    // The external flash image is chosen by firmware and model, like the application.
    const std::vector<BYTE> abXFlash = FirmwareXFlashImage(scenario.m_eFirmware, scenario.m_nModel);
    memories.Put(UM_XFLASH, 0, abXFlash.data(), abXFlash.size());
    PutScenarioDspFlash(memories, scenario);
    PutCpldConfig(memories, scenario.m_eFirmware);
    PutVideoFlash(memories, scenario.m_eFirmware);
    return memories;
}
