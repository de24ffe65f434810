#pragma once
// The EEPROM programmer (the EE loader the installer puts in the flash to write the
// motherboard external flash): what every flash program answers, and the external flash
// commands.
#include <string>

#include "sim/FirmwareProgram.h"
#include "sim/XFlashCommands.h"

class CEepromProgrammer : public CFirmwareProgram {
public:
    explicit CEepromProgrammer(CUnit& unit) : CFirmwareProgram(unit), m_xflash(unit, *this) {}

protected:
    bool OnOwnLine(const std::string& strLine) override;

private:
    CXFlashCommands m_xflash;
};
