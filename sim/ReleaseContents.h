#pragma once
// What a firmware release puts into the unit's memories: its images, the motherboard external
// flash image its installer assembles, and the EEPROM bytes its installer writes.
#include <string>
#include <vector>

#include "processors/images/generator/CpldStreams.h"
#include "sim/UnitMemories.h"

// Whose firmware.
enum EScenarioFirmware : int {
    SF_RELEASE_309,  // this build's release
    SF_OLDER,        // the release before it
    SF_OTHER_MODEL,  // a Ziduruzer T2's own firmware
};

// One image (an EImage) of that firmware.
std::vector<BYTE> FirmwareImage(EScenarioFirmware eFirmware, int nImage);
// The motherboard application image for a model (set B for models 8 and 12, as the installer picks).
std::vector<BYTE> FirmwareApplication(EScenarioFirmware eFirmware, int nModel);
// The CPLD design the firmware's configurator images are made from.
CCpldDesign FirmwareCpldDesign(EScenarioFirmware eFirmware);
// The motherboard external flash image the firmware's installer writes for a model.
std::vector<BYTE> FirmwareXFlashImage(EScenarioFirmware eFirmware, int nModel);

// The EEPROM flags byte (address 2) an installer leaves on this hardware.
BYTE InstalledHardwareFlagsByte(const CUnitMemories& memories);
// The fuse registers 'G', 'F', 'J' as the installer sets them.
extern const BYTE g_abInstalledFuses[3];
// A serial number record at EEPROM 0x40: the text, a zero byte when shorter than 8, the sum.
void PutSerialNumberRecord(CUnitMemories& memories, const std::string& strSerialNumber);
