#pragma once
#include "link/SerialPort.h"

// "dx\n" takes the unit from its debug interpreter back to its application, which
// answers at the speed it was first seen at, nRestartDelayMs later.
void LeaveDebugToApplication(CSerialPort& port, int nRestartDelayMs);
