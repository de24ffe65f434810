#pragma once
// The video board's CPLD configuration as the unit's memories keep it: its rows one after
// another, erased cells all ones; and what a firmware's installer leaves in it.
#include <cstddef>
#include <vector>

#include "sim/Cpld.h"
#include "sim/ReleaseContents.h"
#include "sim/UnitMemories.h"

constexpr size_t CPLD_CONFIG_BYTES = size_t(cpld::kRowCount) * cpld::kRowBytes;

CCpld::Rows CpldConfigRows(const CUnitMemories& memories);
std::vector<BYTE> CpldConfigBytes(const CCpld::Rows& rows);
// The configuration the firmware's CPLD programming image writes.
CCpld::Rows FirmwareCpldRows(EScenarioFirmware eFirmware);
void PutCpldConfig(CUnitMemories& memories, EScenarioFirmware eFirmware);
bool CpldConfigHolds309(const CUnitMemories& memories);
