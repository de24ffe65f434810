#include "processors/VideoLoaderLink.h"

#include <vector>

#include "controllers/ProgressSteps.h"

bool AskVideoLoader(CSerialPort& port, const std::string& strCommand, UINT nTimeout, int nReplySize,
                    std::string* pstrReply)
{
    std::vector<char> acReply(size_t(nReplySize) + 1, '\0');
    const int bOk = port.PassThroughAndWaitFor(strCommand.data(), int(strCommand.size()), nTimeout, acReply.data(),
                                               nReplySize);
    if (pstrReply)
        *pstrReply = acReply.data();
    return bOk != 0;
}

bool VideoLoaderAccepts(CSerialPort& port, const std::string& strCommand, UINT nTimeout, std::string* pstrReply)
{
    std::string strReply;
    const bool bAnswered = AskVideoLoader(port, strCommand, nTimeout, 2, &strReply);
    if (pstrReply)
        *pstrReply = strReply;
    return bAnswered && !strReply.empty() && strReply[0] == '\n';
}

std::string VideoCommand(const char* pszFormat, unsigned nValue)
{
    char szCommand[COMMAND_BUFFER_SIZE + 1];
    CSerialPort::FormatCommand(szCommand, pszFormat, nValue);
    return szCommand;
}

int FailVideoOperation(CSerialPort& port, CProgCtrl* pProgress)
{
    port.ClosePort();
    HideProgress(pProgress);
    return 0;
}
