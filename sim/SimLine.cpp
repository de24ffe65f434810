/*
 * Models each direction of the line as a transmitter that schedules every byte's arrival on the
 * shared scheduler. Bytes toward the unit go at the installer's current speed and reach the
 * connected peer. Bytes toward the installer go at the speed the unit gives and are queued only
 * while the port is open.
 */
#include "sim/SimLine.h"

#include <algorithm>

namespace {
constexpr uint64_t kNsPerByteAtOneBaud = 11u * 1000000000ull;  // 11 bits per byte
}  // namespace

uint64_t SimByteTimeNs(DWORD dwBaud)
{
    // Rounded down; e.g. 9600 baud gives 11e9 / 9600 = 1145833 ns.
    return dwBaud == 0 ? 0 : kNsPerByteAtOneBaud / dwBaud;
}

uint64_t CSimTransmitter::Send(const BYTE* pData, size_t nLength, DWORD dwBaud)
{
    // With nothing to send, nothing is scheduled and the call returns when the line will be idle.
    if (dwBaud == 0 || nLength == 0)
        return std::max(m_nIdleAtNs, m_scheduler.Now());
    uint64_t nNow = m_scheduler.Now();
    // A new burst starts on a speed change or once the line has gone idle; otherwise the bytes
    // extend the burst still under way.
    if (dwBaud != m_dwBurstBaud || m_nIdleAtNs <= nNow) {
        m_nBurstStartNs = std::max(nNow, m_nIdleAtNs);
        m_nBurstBytes = 0;
        m_dwBurstBaud = dwBaud;
    }
    for (size_t i = 0; i < nLength; ++i) {
        ++m_nBurstBytes;
        // At 9600 baud the third byte ends 3437500 ns after the burst start, not 3 × 1145833.
        m_nIdleAtNs = m_nBurstStartNs + m_nBurstBytes * kNsPerByteAtOneBaud / dwBaud;
        BYTE byte = pData[i];
        m_scheduler.At(m_nIdleAtNs, [this, byte, dwBaud] { m_arrive(byte, dwBaud); });
    }
    return m_nIdleAtNs;
}

CSimLine::CSimLine(CSimScheduler& scheduler)
    : m_scheduler(scheduler),
      m_toUnit(scheduler, [this](BYTE byte, DWORD dwBaud) { ArriveAtUnit(byte, dwBaud); }),
      m_toInstaller(scheduler, [this](BYTE byte, DWORD) { ArriveAtInstaller(byte); })
{
}

void CSimLine::SendToInstaller(const std::string& strBytes, DWORD dwBaud)
{
    m_toInstaller.Send(reinterpret_cast<const BYTE*>(strBytes.data()), strBytes.size(), dwBaud);
}

void CSimLine::SetOpen(bool bOpen)
{
    m_bOpen = bOpen;
    if (!bOpen)
        m_input.clear();
}

void CSimLine::SetInstallerSettings(const CLineSettings& settings)
{
    bool bNewBaud = settings.m_dwBaudRate != m_installerSettings.m_dwBaudRate;
    m_installerSettings = settings;
    // The peer hears only of real speed changes, not of every settings call.
    if (bNewBaud && m_pPeer != nullptr)
        m_pPeer->OnInstallerBaud(settings.m_dwBaudRate);
}

uint64_t CSimLine::WriteFromInstaller(const BYTE* pData, size_t nLength)
{
    return m_toUnit.Send(pData, nLength, m_installerSettings.m_dwBaudRate);
}

size_t CSimLine::TakeInput(BYTE* pBuffer, size_t nMax)
{
    size_t n = std::min(nMax, m_input.size());
    std::copy_n(m_input.begin(), n, pBuffer);
    m_input.erase(m_input.begin(), m_input.begin() + std::ptrdiff_t(n));
    return n;
}

void CSimLine::ArriveAtUnit(BYTE byte, DWORD dwBaud)
{
    if (m_pPeer != nullptr)
        m_pPeer->OnByte(byte, dwBaud);
}

void CSimLine::ArriveAtInstaller(BYTE byte)
{
    if (m_bOpen)
        m_input.push_back(byte);
}
