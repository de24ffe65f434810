#pragma once
// Helpers around the port's trace to "debug.log".
#include <string>

#include "link/SerialPort.h"

// While it lives, every occurrence of the secret in what the port traces is written as
// "********": a caller that sends a unit access code marks it so, and the code never
// reaches the log in the clear, in the command or anywhere else in that exchange.
class CTraceSecret {
public:
    CTraceSecret(CSerialPort& port, const std::string& strSecret);
    ~CTraceSecret();
    CTraceSecret(const CTraceSecret&) = delete;
    CTraceSecret& operator=(const CTraceSecret&) = delete;

private:
    CSerialPort& m_port;
};

// Closes the process-wide log, so that the next output creates "debug.log" afresh in the
// working directory of that moment (tests, each in its own directory).
void RestartTraceLog();
