// Into the motherboard ISP loader from whatever answers, its version and flags, and back
// out to the application.
#include "link/AccessCode.h"
#include "link/DebugMode.h"
#include "link/HardwareFlags.h"
#include "link/IspLoader.h"
#include "link/TraceScope.h"

namespace {
const char kNotRespondingText[] = "Ziduruzer T2v loader not responding";
const char kExitFailedText[] = "Loader failed to exit";
// Each of ConnectLoader and ExitLoader makes at most three attempts; an attempt that only moves
// the unit towards the wanted program returns false, and the next attempt's CheckConnectTo sees
// where it went.
constexpr int kAttempts = 3;
constexpr UINT kAccessCodeTimeoutMs = 1000;
constexpr int kLoaderStartDelayMs = 3000;
constexpr UINT kDebugLoaderCodeTimeoutMs = 50;
constexpr UINT kVersionTimeoutMs = 50;
constexpr int kVersionRetries = 3;
constexpr UINT kExitMarkerTimeoutMs = 45;
constexpr int kApplicationStartDelayMs = 2500;
constexpr int kLeaveDebugDelayMs = 1500;

// The application or the programmer restarts the unit into its loader, at 19200.
void EnterLoaderFromApplication(CSerialPort& port)
{
    SendAccessCode(port, port.m_pPlatform->m_settings.m_strLoaderAccessCode, kAccessCodeTimeoutMs);
    DWORD nWritten = 0;
    port.WakeAndWrite("Z\n", 2, &nWritten);
    // The 3000 ms give the loader time to start; the drain then drops whatever arrived meanwhile
    // so it is not read as the next reply, and the index is 0 because the loader starts at 19200.
    port.Delay(kLoaderStartDelayMs);
    port.DrainInput(0);
    port.m_nSpeedIndex = 0;
}

// A version of 0 stays unknown: SettleInLoader asks again on its next call, and LoaderSpeedBytes
// finds no row for it, so no speed command is sent.
void ReadLoaderVersion(CSerialPort& port)
{
    BYTE abReply[3] = {};
    // A short reply is no version (its missing byte is not a digit of one): asked again.
    bool bWhole = port.WriteAndReadBytes("V", 1, kVersionTimeoutMs, abReply, 2, kVersionRetries);
    port.m_nLoaderVersion = bWhole ? LoaderVersionFromReply(abReply) : 0;
}

void ApplyLoaderFlags(CSerialPort& port)
{
    const int v = port.m_nLoaderVersion;
    const int m = port.m_nModel;
    uint16_t& wFlags = port.m_wHardwareFlags;
    // Example: model 9 at version 305 loses HWF_EARLY_LOADER (305 > 304), gains HWF_HD below, then
    // the last step clears HWF_HD and sets HWF_VOV40; model 1 always gets HWF_EARLY_LOADER.
    SetFlagIf(wFlags, HWF_EARLY_LOADER, (m == 9 && v <= 304) || (m == 2 && v <= 300) || m == 1);
    if (v >= 304 && (m == 9 || m == 2 || m == 1))
        ChangeFlags(wFlags, HWF_HD, 0);
    if (m == 9 && v == 305)
        ChangeFlags(wFlags, HWF_VOV40, HWF_HD);
}

// The loader answers: version, flags, and back to 19200 if it was met at another speed.
bool SettleInLoader(CSerialPort& port, std::string* status)
{
    if (port.m_nLoaderVersion == 0)
        ReadLoaderVersion(port);
    ApplyLoaderFlags(port);
    port.DrainInput(0);
    // Met at index 0 the loader needs no switch; otherwise it is brought back to 19200, and a
    // failed switch fails this attempt.
    return port.m_nSpeedIndex == 0 || port.SwitchLoaderSpeed(0, status);
}

// One attempt; true when the unit is in its loader at 19200.
bool TryConnectLoader(CSerialPort& port, std::string* status)
{
    if (!port.CheckConnectTo(port.m_nSpeedIndex)) {
        port.TracePrintf("%s@%s[%d] Error: %s", "..\\SerialPort", "CSerialPort::ConnectLoader", 2371,
                         "CheckConnectTo returned false");
        return false;
    }
    // Only the loader state ends the loop; the application, programmer and debug states are moved
    // towards it and checked by the next attempt, and any other state fails the attempt without
    // acting.
    switch (port.m_nPortState) {
    case PORT_STATE_APPLICATION:
    case PORT_STATE_PROGRAMMER:
        EnterLoaderFromApplication(port);
        return false;
    case PORT_STATE_DEBUG:
        SendAccessCode(port, port.m_pPlatform->m_settings.m_strDebugLoaderCode, kDebugLoaderCodeTimeoutMs);
        port.m_nSpeedIndex = 0;
        return false;
    case PORT_STATE_LOADER:
        return SettleInLoader(port, status);
    default:
        return false;
    }
}

// One attempt; true when the application or the programmer answers.
bool TryExitLoader(CSerialPort& port, bool bToDefaultSpeed)
{
    if (!port.CheckConnectTo(port.m_nSpeedIndex))
        return false;
    switch (port.m_nPortState) {
    case PORT_STATE_APPLICATION:
    case PORT_STATE_PROGRAMMER:
        return true;
    case PORT_STATE_LOADER:
        // The results of the marker and of "X" are not checked: the next attempt's CheckConnectTo
        // shows whether the application came up.
        port.WriteAndWaitForCR("y", 1, kExitMarkerTimeoutMs);
        port.WriteAndCheckCR("X", 1);
        port.Delay(kApplicationStartDelayMs);
        port.DrainInput(0);
        // The next scan starts at 19200 when asked or when the application's speed is unknown
        // (-1); otherwise at its last index, e.g. 6 for 57600.
        port.m_nSpeedIndex = bToDefaultSpeed || port.m_nAppSpeedIndex == -1 ? 0 : port.m_nAppSpeedIndex;
        return false;
    case PORT_STATE_DEBUG:
        LeaveDebugToApplication(port, kLeaveDebugDelayMs);
        return false;
    default:
        return false;
    }
}
}  // namespace

int LoaderVersionFromReply(const BYTE abReply[2])
{
    if (abReply[0] < '1' || abReply[0] > '9')
        return 0;
    // The second byte is taken unchecked as byte minus '0': "35" gives 3*100 + 5 = 305.
    return (abReply[0] - '0') * 100 + (abReply[1] - '0');
}

int CSerialPort::ConnectLoader(std::string* status)
{
    CTraceScope scope(*this, "CSerialPort::ConnectLoader");
    for (int nAttempt = 0; nAttempt < kAttempts; ++nAttempt)
        if (TryConnectLoader(*this, status))
            return 1;
    // After three failures the state is unknown and the port closed, so a later call must reopen
    // it; ExitLoader, by contrast, leaves the port open.
    m_nPortState = PORT_STATE_UNKNOWN;
    *status = kNotRespondingText;
    ClosePort();
    return 0;
}

int CSerialPort::ConnectLoaderHighSpeed(std::string* status)
{
    return ConnectLoader(status) && SwitchLoaderSpeed(1, status) ? 1 : 0;
}

int CSerialPort::ExitLoader(std::string* status, int bToDefaultSpeed)
{
    for (int nAttempt = 0; nAttempt < kAttempts; ++nAttempt)
        if (TryExitLoader(*this, bToDefaultSpeed != 0))
            return 1;
    m_nPortState = PORT_STATE_UNKNOWN;
    *status = kExitFailedText;
    return 0;
}
