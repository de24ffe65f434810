/*
 * Sends an access code plus a newline, holding a CTraceSecret across the exchange.
 */
#include "link/AccessCode.h"

#include "link/Trace.h"

int SendAccessCode(CSerialPort& port, const std::string& strCode, UINT nTimeout)
{
    CTraceSecret secret(port, strCode);
    std::string strCommand = strCode + "\n";
    return port.WriteToVOVAndWait(strCommand.data(), int(strCommand.size()), nTimeout);
}
