#pragma once
// The unit access codes (platform settings) go out as a waited-for command line.
#include <string>

#include "link/SerialPort.h"

// WriteToVOVAndWait of the code and a newline; the code never reaches the trace in the clear.
int SendAccessCode(CSerialPort& port, const std::string& strCode, UINT nTimeout);
