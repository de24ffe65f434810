#include "processors/VideoLoaderLink.h"

#include <vector>

#include "installation/ProgressSink.h"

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
    VideoProgress(pProgress).Show(0);
    return 0;
}

CProgCtrl& VideoProgress(CProgCtrl* pProgress)
{
    class CNoProgress final : public CProgCtrl {
    public:
        void SetRange(int, int) override {}
        void SetPos(int) override {}
        void Show(int) override {}
    };
    static CNoProgress g_noProgress;
    return pProgress ? *pProgress : g_noProgress;
}

CProgCtrl& StartVideoProgress(CProgCtrl* pProgress, int nSteps)
{
    CProgCtrl& progress = VideoProgress(pProgress);
    progress.SetRange(0, nSteps);
    progress.SetPos(1);
    progress.Show(1);
    progress.SetPos(0);
    return progress;
}
