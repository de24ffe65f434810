#pragma once
// The commands the video flash operations give the OKI boot loader through the pass-through,
// and the way every one of those operations ends on a failure.
#include <string>

#include "link/SerialPort.h"

class CProgCtrl;

// The command formatted with one hexadecimal field.
std::string VideoCommand(const char* pszFormat, unsigned nValue);
// The port closed and the progress bar hidden; always 0, the failure's result.
int FailVideoOperation(CSerialPort& port, CProgCtrl* pProgress);
