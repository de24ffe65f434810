#pragma once
// The speed codes the application's "SSB" and the debug interpreter's "dB" take.
#include <string>

#include "platform/Types.h"

class CUnit;

// False for anything but one digit of the table.
bool UnitSpeedOfCode(const std::string& strCode, DWORD* pdwBaud);
// Acknowledges at the old speed and changes the UART once that has gone; false, with
// nothing sent, for a bad code.
bool AcknowledgeSpeedChange(CUnit& unit, const std::string& strCode);
