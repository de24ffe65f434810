/*
 * Opens, configures and closes the device behind m_hPort and resets the per-run unit state.
 * ConfigurePort takes the baud rate from m_nSpeedIndex and SetPortTimeouts the read time-outs from
 * m_bNoWaitReads, so both fields are set before these calls; each closes the port when the device
 * refuses.
 */
#include "link/SerialPort.h"

const DWORD g_adwSpeedTable[SPEED_INDEX_COUNT] = {19200, 1200, 2400, 4800, 9600, 38400, 57600, 115200};

const char* const COMMUNICATION_ERROR_TEXT = "Communication Error : Ziduruzer T2v not programmed";

namespace {
constexpr CCommTimeouts kNormalReads{1, 1, 5, 1, 5};
constexpr CCommTimeouts kNoWaitReads{MAXDWORD_TIMEOUT, 0, 0, 0, 0};
}  // namespace

CSerialPort::CSerialPort(CPlatform& platform)
    : m_wHardwareFlags(0), m_pPlatform(&platform)
{
    m_bTrace = 0;
    ResetUnitInfo();
}

CSerialPort::~CSerialPort()
{
    ClosePort();
}

DWORD CSerialPort::SpeedOfIndex(int nSpeedIndex)
{
    // The index wraps modulo 8: -1, as an unsigned value, leaves 7 and gives 115200.
    return g_adwSpeedTable[unsigned(nSpeedIndex) % SPEED_INDEX_COUNT];
}

void CSerialPort::ResetUnitInfo()
{
    m_nLoaderVersion = 0;
    // 5 is PORT_STATE_UNKNOWN and 13 is MODEL_UNKNOWN.
    m_nPortState = 5;
    m_nSpeedIndex = 0;
    m_nAppSpeedIndex = -1;
    m_nLoaderSpeedIndex = 7;
    m_nPortNumber = 1;
    m_nModel = 13;
    m_bNoWaitReads = 0;
    m_nDSPModuleKind = 4;
    // Clears HWF_EARLY_LOADER and sets HWF_BASE; the other flag bits stay.
    m_wHardwareFlags = uint16_t((m_wHardwareFlags & ~0x0002u) | 0x0004u);
}

int CSerialPort::ReopenPort(std::string* status)
{
    ClosePort();
    m_hPort = m_pPlatform->m_pDevices->Open(m_strPortName);
    if (m_hPort && ConfigurePort() && SetPortTimeouts())
        return 1;
    ClosePort();
    *status = COMMUNICATION_ERROR_TEXT;
    return 0;
}

int CSerialPort::ConfigurePort()
{
    CLineSettings settings;
    if (!m_hPort || !m_hPort->GetLineSettings(settings)) {
        ClosePort();
        return 0;
    }
    settings.m_dwBaudRate = SpeedOfIndex(m_nSpeedIndex);
    settings.m_nByteSize = 8;
    settings.m_nParity = 0;
    // 8 data bits, no parity, two stop bits, no XON/XOFF; input is flushed before the settings
    // change.
    settings.m_nStopBits = 2;
    settings.m_bBinary = true;
    settings.m_bOutX = false;
    settings.m_bInX = false;
    m_hPort->Flush();
    if (!m_hPort->SetLineSettings(settings)) {
        ClosePort();
        return 0;
    }
    return 1;
}

int CSerialPort::SetPortTimeouts()
{
    CCommTimeouts timeouts;
    if (!m_hPort || !m_hPort->GetTimeouts(timeouts)) {
        ClosePort();
        return 0;
    }
    timeouts = m_bNoWaitReads ? kNoWaitReads : kNormalReads;
    // When the purge fails, the port is reopened and reconfigured at m_nSpeedIndex, and the
    // time-outs chosen above go to the new handle.
    if (!m_hPort->Purge(true, true)) {
        // One reopen only: its own purge failing again must not loop back here.
        ClosePort();
        m_hPort = m_pPlatform->m_pDevices->Open(m_strPortName);
        if (!m_hPort || !ConfigurePort() || !m_hPort->Purge(true, true)) {
            ClosePort();
            return 0;
        }
    }
    if (!m_hPort->SetTimeouts(timeouts)) {
        ClosePort();
        return 0;
    }
    return 1;
}

void CSerialPort::ClosePort()
{
    m_hPort.reset();
}

void CSerialPort::Delay(int nMilliseconds)
{
    if (nMilliseconds > 0)
        m_pPlatform->m_pClock->Sleep(DWORD(nMilliseconds));
}
