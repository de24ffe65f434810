/*
 * Formats loader commands with one hexadecimal field into strings, and ends a failed video
 * operation.
 */
#include "processors/VideoLoaderLink.h"

#include "controllers/ProgressSteps.h"

std::string VideoCommand(const char* pszFormat, unsigned nValue)
{
    char szCommand[COMMAND_BUFFER_SIZE + 1];
    CSerialPort::FormatCommand(szCommand, pszFormat, nValue);
    return szCommand;
}

int FailVideoOperation(CSerialPort& port, CProgCtrl* pProgress)
{
    // The port is closed before the progress bar is hidden.
    port.ClosePort();
    HideProgress(pProgress);
    return 0;
}
