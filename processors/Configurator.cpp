// ProgramConfigurator: the video board's boot loader plays a CPLD or FPGA configurator
// image, taking its blocks as it asks for them, and reports a result code; the unit then
// gets its boot loader back.
#include <cstdio>
#include <cstring>

#include "controllers/OkiBootLoaderLink.h"
#include "controllers/ProgressSteps.h"
#include "link/AskAndWait.h"
#include "link/TraceScope.h"
#include "processors/Configurator.h"
#include "processors/ImageCatalogue.h"

namespace {
constexpr UINT kConsoleTimeoutMs = 50;
constexpr UINT kAskTimeoutMs = 100;
constexpr int kAskReplySize = 2;
constexpr int kSettleMs = 1000;
constexpr int kUploadAttempts = 3;
constexpr UINT kHandshakeTimeoutMs = 50000;
constexpr UINT kResultTimeoutMs = 50000;
constexpr int kResultLineSize = 9;
constexpr UINT kRestartTimeoutMs = 200;
constexpr int kRestartRetries = 3;
// The restart's reply buffer: 3 after a played image, 2 after a failed one.
constexpr int kRestartReplyAfterSuccess = 3;
constexpr int kRestartReplyAfterFailure = 2;

const char kTransferFailed[] = "data transfer failed";
const char kStartFailed[] = "programming start failed";

const CConfiguratorKind g_aKinds[] = {
    {0, "FPGA", 0, PT_NO_FPGA_CONFIGURATOR},
    {1, "CPLD", 3, PT_NO_CPLD_CONFIGURATOR},
    {2, "FPGA", 0, PT_NO_FPGA_CONFIGURATOR},
    {3, "CPLD", 2, PT_NO_CPLD_CONFIGURATOR},
};

std::string Message(const CConfiguratorKind& kind, const char* pszWhat)
{
    return std::string(kind.m_pszDevice) + " configurator " + pszWhat;
}

// A boot loader command whose reply is not relied on beyond its first character.
std::string AskBootLoader(CSerialPort& port, const char* pszCommand)
{
    char szReply[kAskReplySize + 1] = {};
    port.PassThroughAndWaitFor(pszCommand, int(std::strlen(pszCommand)), kAskTimeoutMs, szReply, kAskReplySize);
    return szReply;
}

bool UploadBlock(CSerialPort& port, int nKind, int nBlock)
{
    for (int nAttempt = 0; nAttempt < kUploadAttempts; ++nAttempt)
        if (port.UploadConfiguratorBlock(nKind, nBlock))
            return true;
    return false;
}

// "x" once the first block is there: the loader starts to play.
bool StartPlaying(CSerialPort& port)
{
    WaitUnit(port, "dwbv1\n", kConsoleTimeoutMs);
    return AskBootLoader(port, "x\n")[0] == '\n';
}

// Sends the blocks the loader asks for until it says the stream has ended; null then, else
// what failed. A loader that asks for a block past the image's end gets nothing.
const char* SendRequestedBlocks(CSerialPort& port, int nKind, int nBlocks, CProgCtrl* pProgress)
{
    for (int nBlock = 0; nBlock < nBlocks; ++nBlock) {
        if (nBlock > 0)
            WaitUnit(port, "dwbv1\n", kConsoleTimeoutMs);
        if (!UploadBlock(port, nKind, nBlock))
            return kTransferFailed;
        if (nBlock == 0 && !StartPlaying(port))
            return kStartFailed;
        SetProgress(pProgress, nBlock);
        if (ReadOkiLoaderHandshake(port, kHandshakeTimeoutMs).find("n\n") == std::string::npos)
            return nullptr;
    }
    return kTransferFailed;
}

// The new boot loader started again; false when the set-up went unanswered, and then the
// port stays open and the progress shown.
bool RestoreUnit(CSerialPort& port, CProgCtrl* pProgress, int nReplySize)
{
    if (!SendOkiSetUpCommands(port))
        return false;
    AskUnit(port, "dwwvB;\n", kRestartTimeoutMs, nReplySize, 0, kRestartRetries);
    port.ClosePort();
    HideProgress(pProgress);
    return true;
}

// The result line; the unit gets its boot loader back whatever the result.
int FinishPlaying(CSerialPort& port, const CConfiguratorKind& kind, std::string* status, CProgCtrl* pProgress)
{
    char szLine[kResultLineSize + 1] = {};
    if (!port.ReadReplyLine(kResultTimeoutMs, szLine, kResultLineSize)) {
        *status = Message(kind, "programming failed");
        RestoreUnit(port, pProgress, kRestartReplyAfterFailure);
        return 0;
    }
    const unsigned nCode = ConfiguratorResultCode(szLine);
    if (nCode != 0) {
        char szCode[32];
        std::snprintf(szCode, sizeof szCode, " (error code =0x%x)", nCode);
        *status = Message(kind, "programming failed") + szCode;
        RestoreUnit(port, pProgress, kRestartReplyAfterFailure);
        return 0;
    }
    SetProgress(pProgress, kind.m_nProgressBlocks);
    AskBootLoader(port, "l1\n");
    *status = Message(kind, "programmed");
    return RestoreUnit(port, pProgress, kRestartReplyAfterSuccess) ? 1 : 0;
}
}  // namespace

const CConfiguratorKind& ConfiguratorKind(int nKind)
{
    for (const CConfiguratorKind& kind : g_aKinds)
        if (kind.m_nKind == nKind)
            return kind;
    return g_aKinds[0];
}

unsigned ConfiguratorResultCode(const char* pszLine)
{
    unsigned nCode = 0;
    return std::sscanf(pszLine, "%8x", &nCode) == 1 ? nCode : CONFIGURATOR_UNREADABLE_RESULT;
}

int CSerialPort::ProgramConfigurator(int nKind, std::string* status, CProgCtrl* pProgress)
{
    CTraceScope scope(*this, "CSerialPort::ProgramConfigurator");
    const CConfiguratorKind& kind = ConfiguratorKind(nKind);
    // This build carries no FPGA images: nothing is sent for them.
    const std::optional<CCatalogueImage> image = ConfiguratorImage(nKind);
    if (!image) {
        *status = Message(kind, kTransferFailed);
        return 0;
    }
    if (!ReopenPort(status)) {
        *status = ProductText(kind.m_eCannotConnect);
        return 0;
    }
    if (!ConnectOKIBootLoader(status, 1, 0) || !ConnectNewOKIBootLoader(status)) {
        ClosePort();
        return 0;
    }
    WaitUnit(*this, "dwbv0\n", kConsoleTimeoutMs);
    AskBootLoader(*this, "l0\n");
    StartProgress(pProgress, kind.m_nProgressBlocks);
    AskBootLoader(*this, "Z\n");
    Delay(kSettleMs);
    BuildLinkChecksumTable();
    if (const char* pszFailure = SendRequestedBlocks(*this, nKind, ConfiguratorImageBlocks(image->m_nLength),
                                                     pProgress)) {
        *status = Message(kind, pszFailure);
        ClosePort();
        return 0;
    }
    return FinishPlaying(*this, kind, status, pProgress);
}
