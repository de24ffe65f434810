#pragma once
// The EEPROM programmer (the EE loader the installer puts in the flash to write the
// motherboard external flash). For now it answers what every flash program answers; its
// external flash commands join as its own lines.
#include <string>

#include "sim/FirmwareProgram.h"

class CEepromProgrammer : public CFirmwareProgram {
public:
    using CFirmwareProgram::CFirmwareProgram;

protected:
    bool OnOwnLine(const std::string& strLine) override;
};
