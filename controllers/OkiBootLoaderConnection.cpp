// The unit walked from whatever it runs into the video board's OKI boot loader: powered
// up, at the loader speed, in its debug interpreter, then handed over to the boot loader.
#include <string>

#include "controllers/OkiBootLoaderLink.h"
#include "link/AskAndWait.h"
#include "processors/DspModule.h"

namespace {
const char kCannotConnectUnitText[] = "Cannot connect to unit";
const char kCannotPowerUpText[] = "Cannot power up unit...";
const char kSpeedSwitchFailedText[] = "Failed to switch to 115200 kbs";
const char kCannotConnectText[] = "Cannot connect to OKI Boot Loader";
const char kBootBannerText[] = "DVB BOOT";
constexpr int kAttempts = 3;
constexpr int kHandOverPasses = 3;
constexpr int kLoaderExitDelayMs = 1000;
constexpr int kSpeedSettleDelayMs = 6000;
constexpr int kDebugSettleDelayMs = 3000;
constexpr UINT kWakeTimeoutMs = 50;
constexpr int kWakeReplySize = 3;
constexpr UINT kBannerLineTimeoutMs = 200;
constexpr UINT kResetTimeoutMs = 50;
constexpr int kResetReplySize = 40;
constexpr UINT kReleaseTimeoutMs = 1000;
constexpr int kReleaseReplySize = 2;
constexpr int kAfterResetDelayMs = 50;
constexpr UINT kResetPromptTimeoutMs = 2500;
constexpr int kResyncDelayMs = 50;
constexpr int kMostResyncReads = 1025;  // a unit that keeps talking still ends the read-away

// Failed leaves its own message; GiveUp ends in the final failure at once.
enum class EAttempt { Found, Failed, GiveUp, Next };
enum class EPass { Found, NotFound, SetUpFailed };

bool Contains(const std::string& strText, const char* pszPart)
{
    return strText.find(pszPart) != std::string::npos;
}

// Wakes the boot loader and collects its banner, with a second line when the first
// reply does not hold it; true when the banner is accepted.
bool CollectBanner(CSerialPort& port)
{
    AskUnit(port, "dwwvb;\n", kWakeTimeoutMs, kWakeReplySize, 0, 0);
    std::string strBanner = AskOkiBanner(port, 1);
    if (!Contains(strBanner, kBootBannerText)) {
        char szLine[OKI_LONGEST_COLLECTED + 1] = {};
        port.ReadReplyLine(kBannerLineTimeoutMs, szLine, OKI_LONGEST_COLLECTED);
        strBanner += szLine;
    }
    return port.ParseBootBanner(strBanner) != 0;
}

// Resets the video board; true when the boot loader's prompt came before the last write.
bool ResetVideoBoard(CSerialPort& port)
{
    std::string strReply = AskUnit(port, "dR3\n", kResetTimeoutMs, kResetReplySize, 0, 0);
    if (Contains(strReply, "Invalid Command")) {
        WaitUnit(port, "dR0\n", kResetTimeoutMs);
        port.Delay(kAfterResetDelayMs);
    } else {
        WaitUnit(port, "dR3\n", kResetTimeoutMs);
        AskUnit(port, "dR0\n", kReleaseTimeoutMs, kReleaseReplySize, 1, 3);
        WaitUnit(port, "dR4\n", kResetTimeoutMs);
    }
    WriteStraight(port, "dwwvb;\n");
    return WriteUntilOkiPrompt(port, kResetPromptTimeoutMs).m_nWrites < OKI_PROMPT_WRITES;
}

void ReadAwayAfterQuery(CSerialPort& port)
{
    WriteStraight(port, "?\n");
    port.Delay(kResyncDelayMs);
    char ch = 0;
    DWORD nGot = 0;
    for (int nRead = 0; nRead < kMostResyncReads && port.ReadPort(&ch, 1, &nGot) && nGot == 1; ++nRead) {
    }
}

// Drops the line (a baud rate of 0 hangs it up), brings it back at the speed index's
// rate and reads away what the unit still had to say; true when the set-up commands
// are answered again.
bool ResynchroniseLink(CSerialPort& port)
{
    std::string strScratch;
    port.ClosePort();
    port.ReopenPort(&strScratch);
    CLineSettings settings;
    if (port.m_hPort && port.m_hPort->GetLineSettings(settings)) {
        settings.m_dwBaudRate = 0;
        port.m_hPort->Flush();
        port.m_hPort->SetLineSettings(settings);
    }
    ReadAwayAfterQuery(port);
    port.ReopenPort(&strScratch);
    ReadAwayAfterQuery(port);
    return SendOkiSetUpCommands(port);
}

EPass HandOverPass(CSerialPort& port, int bResetRequest)
{
    if (!SendOkiSetUpCommands(port))
        return EPass::SetUpFailed;
    if (CollectBanner(port))
        return EPass::Found;
    // After a reset whose every write went unanswered the banner is not asked again.
    bool bAskAgain = !bResetRequest || ResetVideoBoard(port);
    if (bAskAgain && CollectBanner(port))
        return EPass::Found;
    if (port.m_nSpeedIndex != 0 && !ResynchroniseLink(port))
        return EPass::SetUpFailed;
    return EPass::NotFound;
}

EAttempt HandOver(CSerialPort& port, int bResetRequest)
{
    for (int nPass = 0; nPass < kHandOverPasses; ++nPass) {
        EPass pass = HandOverPass(port, bResetRequest);
        if (pass == EPass::Found) {
            port.m_nPortState = PORT_STATE_BOOT_LOADER;
            return EAttempt::Found;
        }
        if (pass == EPass::SetUpFailed)
            break;
    }
    return EAttempt::Next;
}

// The application is powered up, moved to the loader speed and into its debug
// interpreter; the next attempt looks for it there.
EAttempt BringApplicationToDebug(CSerialPort& port, std::string* status, int bDSPProbe)
{
    if (!port.PowerUpUnit(AppAnswersPowerQuery(port.m_fAppVersion))) {
        *status = kCannotPowerUpText;
        return EAttempt::Failed;
    }
    port.m_nSpeedIndex = port.m_nLoaderSpeedIndex;
    if (!port.SwitchUnitLinkSpeed()) {
        *status = kSpeedSwitchFailedText;
        return EAttempt::Failed;
    }
    port.Delay(kSpeedSettleDelayMs);
    if (!port.EnterDebugMode(status))
        return EAttempt::Failed;
    port.Delay(kDebugSettleDelayMs);
    if (bDSPProbe)
        port.ProbeDSPModule(status, 0);
    return EAttempt::Next;
}

void LeaveIspLoader(CSerialPort& port)
{
    port.WriteAndCheckCR("X", 1);
    port.Delay(kLoaderExitDelayMs);
    port.DrainInput(0);
    port.m_nSpeedIndex = port.m_nAppSpeedIndex == -1 ? 0 : port.m_nAppSpeedIndex;
}

EAttempt TryReachBootLoader(CSerialPort& port, std::string* status, int bResetRequest, int bDSPProbe)
{
    if (!port.CheckConnectTo(port.m_nSpeedIndex))
        return EAttempt::Next;
    switch (port.m_nPortState) {
    case PORT_STATE_BOOT_LOADER:
        return EAttempt::Found;
    case PORT_STATE_PROGRAMMER:
        return EAttempt::GiveUp;
    case PORT_STATE_LOADER:
        LeaveIspLoader(port);
        return EAttempt::Next;
    case PORT_STATE_APPLICATION:
        return BringApplicationToDebug(port, status, bDSPProbe);
    case PORT_STATE_DEBUG:
        return HandOver(port, bResetRequest);
    default:
        return EAttempt::Next;
    }
}
}  // namespace

int CSerialPort::ConnectOKIBootLoader(std::string* status, int bResetRequest, int bDSPProbe)
{
    if (!ReopenPort(status)) {
        *status = kCannotConnectUnitText;
        return 0;
    }
    EAttempt attempt = EAttempt::Next;
    for (int nAttempt = 0; nAttempt < kAttempts && attempt == EAttempt::Next; ++nAttempt)
        attempt = TryReachBootLoader(*this, status, bResetRequest, bDSPProbe);
    if (attempt == EAttempt::Found)
        return 1;
    if (attempt == EAttempt::Failed)
        return 0;
    m_nPortState = PORT_STATE_UNKNOWN;
    *status = kCannotConnectText;
    ClosePort();
    return 0;
}
