// The application's debug command interpreter: in and out.
#include "link/DebugMode.h"

#include "link/AccessCode.h"

namespace {
const char kEnterFailedText[] = "Failed to enter debug mode";
const char kExitFailedText[] = "Failed to exit debug mode";
constexpr int kAttempts = 3;
constexpr UINT kAccessCodeTimeoutMs = 2000;
constexpr UINT kLeaveTimeoutMs = 500;
constexpr int kRestartDelayMs = 2500;
constexpr UINT kResetTimeoutMs = 900;

// One attempt; true when the debug interpreter answers.
bool TryEnterDebugMode(CSerialPort& port)
{
    // CheckConnectTo rescans from the current speed and sets m_nPortState to whatever answered; a
    // failed check is a failed attempt.
    if (!port.CheckConnectTo(port.m_nSpeedIndex))
        return false;
    switch (port.m_nPortState) {
    case PORT_STATE_DEBUG:
        return true;
    case PORT_STATE_APPLICATION:
    case PORT_STATE_PROGRAMMER:
        // The access code does not count as success. The next attempt's check must find the debug
        // interpreter, for example: application seen and code sent, then the second attempt sees
        // the debug interpreter and returns true.
        SendAccessCode(port, port.m_pPlatform->m_settings.m_strDebugAccessCode, kAccessCodeTimeoutMs);
        return false;
    case PORT_STATE_LOADER:
        // "X" starts the application from the ISP loader, so the next attempt can send it the
        // access code.
        port.WriteAndCheckCR("X", 1);
        return false;
    default:
        return false;
    }
}

// One attempt; true when the application or the programmer answers.
bool TryExitDebugMode(CSerialPort& port, std::string* status)
{
    if (!port.CheckConnectTo(port.m_nSpeedIndex)) {
        // With nothing answering, the port is reopened and "@0\n" is sent before the next attempt
        // checks again.
        port.ReopenPort(status);
        port.WriteToVOVAndWait("@0\n", 3, kResetTimeoutMs);
        return false;
    }
    switch (port.m_nPortState) {
    case PORT_STATE_APPLICATION:
    case PORT_STATE_PROGRAMMER:
        return true;
    case PORT_STATE_DEBUG:
        // Sending "dx\n" only requests the exit; the next attempt's check must see the application
        // or the programmer.
        LeaveDebugToApplication(port, kRestartDelayMs);
        return false;
    case PORT_STATE_LOADER:
        port.WriteAndCheckCR("X", 1);
        port.Delay(kRestartDelayMs);
        return false;
    default:
        return false;
    }
}
}  // namespace

void LeaveDebugToApplication(CSerialPort& port, int nRestartDelayMs)
{
    port.WriteToVOVAndWait("dx\n", 3, kLeaveTimeoutMs);
    port.Delay(nRestartDelayMs);
    // -1 means no application speed was recorded, so the current speed index stays.
    if (port.m_nAppSpeedIndex != -1)
        port.m_nSpeedIndex = port.m_nAppSpeedIndex;
}

int CSerialPort::EnterDebugMode(std::string* status)
{
    // Three attempts, each starting with its own connection check.
    for (int nAttempt = 0; nAttempt < kAttempts; ++nAttempt)
        if (TryEnterDebugMode(*this))
            return 1;
    *status = kEnterFailedText;
    return 0;
}

int CSerialPort::ExitDebugMode(std::string* status)
{
    for (int nAttempt = 0; nAttempt < kAttempts; ++nAttempt)
        if (TryExitDebugMode(*this, status))
            return 1;
    *status = kExitFailedText;
    // After three failed exits the port is left closed; the caller must reopen it.
    ClosePort();
    return 0;
}
