/*
 * Converts the CPLD configuration between the byte block in the unit's memories and CCpld rows;
 * writing a firmware's rows and checking for release 3.09 both go through CpldConfigBytes.
 */
#include "sim/CpldConfig.h"

CCpld::Rows CpldConfigRows(const CUnitMemories& memories)
{
    const std::vector<BYTE>& abConfig = memories.Bytes(UM_CPLD_CONFIG);
    CCpld::Rows rows;
    // Only whole rows are cut, so a trailing partial row is dropped.
    for (size_t nAt = 0; nAt + cpld::kRowBytes <= abConfig.size(); nAt += cpld::kRowBytes)
        rows.emplace_back(abConfig.begin() + std::ptrdiff_t(nAt), abConfig.begin() + std::ptrdiff_t(nAt + cpld::kRowBytes));
    return rows;
}

std::vector<BYTE> CpldConfigBytes(const CCpld::Rows& rows)
{
    std::vector<BYTE> abConfig;
    abConfig.reserve(CPLD_CONFIG_BYTES);
    for (const std::vector<uint8_t>& row : rows)
        abConfig.insert(abConfig.end(), row.begin(), row.end());
    // Pads missing rows with erased bytes or cuts extra ones, so the block is always
    // CPLD_CONFIG_BYTES long.
    abConfig.resize(CPLD_CONFIG_BYTES, 0xFF);
    return abConfig;
}

CCpld::Rows FirmwareCpldRows(EScenarioFirmware eFirmware)
{
    return FirmwareCpldDesign(eFirmware).m_rows;
}

void PutCpldConfig(CUnitMemories& memories, EScenarioFirmware eFirmware)
{
    const std::vector<BYTE> abConfig = CpldConfigBytes(FirmwareCpldRows(eFirmware));
    memories.Put(UM_CPLD_CONFIG, 0, abConfig.data(), abConfig.size());
}

bool CpldConfigHolds309(const CUnitMemories& memories)
{
    // Compares the whole block, padding included.
    return memories.Bytes(UM_CPLD_CONFIG) == CpldConfigBytes(FirmwareCpldRows(SF_RELEASE_309));
}
