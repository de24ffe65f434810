#pragma once
// Text commands by their zero-terminated form: waited for (a bare newline answers) or
// asked (the reply line comes back as a string).
#include <string>

#include "link/SerialPort.h"

constexpr int LONGEST_ASKED_REPLY = 64;

int WaitUnit(CSerialPort& port, const char* pszCommand, UINT nTimeout);
// nReplySize is cut to LONGEST_ASKED_REPLY.
std::string AskUnit(CSerialPort& port, const char* pszCommand, UINT nTimeout, int nReplySize,
                    int bSkipLeadingNewline, int nRetries);
