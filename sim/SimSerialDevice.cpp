#include "sim/SimSerialDevice.h"

#include <algorithm>

namespace {
// A poll that finds nothing and may not wait still takes time, or a polling loop would
// never see virtual time pass: up to the next event on the line, at most this.
constexpr uint64_t kIdlePollNs = SIM_NS_PER_MS;

uint64_t LaterByMs(uint64_t nTimeNs, uint64_t nMs)
{
    const uint64_t nFarthest = SIM_NO_TIME - 1;
    if (nMs > (nFarthest - nTimeNs) / SIM_NS_PER_MS)
        return nFarthest;
    return nTimeNs + nMs * SIM_NS_PER_MS;
}
}  // namespace

CSimSerialDevice::CSimSerialDevice(CSimLine& line, CVirtualClock& clock) : m_line(line), m_clock(clock)
{
    Sync();
    m_line.SetOpen(true);
}

CSimSerialDevice::~CSimSerialDevice()
{
    Sync();
    m_line.SetOpen(false);
}

void CSimSerialDevice::Sync()
{
    m_line.Scheduler().RunUntil(m_clock.NowNs());
}

void CSimSerialDevice::AdvanceTo(uint64_t nTimeNs)
{
    m_line.Scheduler().RunUntil(nTimeNs);
    m_clock.AdvanceTo(nTimeNs);
}

bool CSimSerialDevice::GetLineSettings(CLineSettings& settings)
{
    Sync();
    settings = m_line.InstallerSettings();
    return true;
}

bool CSimSerialDevice::SetLineSettings(const CLineSettings& settings)
{
    Sync();
    m_line.SetInstallerSettings(settings);
    return true;
}

bool CSimSerialDevice::GetTimeouts(CCommTimeouts& timeouts)
{
    Sync();
    timeouts = m_timeouts;
    return true;
}

bool CSimSerialDevice::SetTimeouts(const CCommTimeouts& timeouts)
{
    Sync();
    m_timeouts = timeouts;
    return true;
}

bool CSimSerialDevice::Purge(bool /*bTransmit*/, bool bReceive)
{
    // Writes return only once their bytes have left, so nothing waits to be sent.
    Sync();
    if (bReceive)
        m_line.PurgeInput();
    return true;
}

bool CSimSerialDevice::Flush()
{
    Sync();
    AdvanceTo(std::max(m_clock.NowNs(), m_line.InstallerIdleAt()));
    return true;
}

bool CSimSerialDevice::Write(const void* pData, DWORD nToWrite, DWORD* pnWritten)
{
    Sync();
    AdvanceTo(m_line.WriteFromInstaller(static_cast<const BYTE*>(pData), nToWrite));
    if (pnWritten != nullptr)
        *pnWritten = nToWrite;
    return true;
}

bool CSimSerialDevice::ReturnsAtOnce() const
{
    return m_timeouts.m_dwReadIntervalTimeout == MAXDWORD_TIMEOUT &&
           m_timeouts.m_dwReadTotalTimeoutMultiplier == 0 && m_timeouts.m_dwReadTotalTimeoutConstant == 0;
}

bool CSimSerialDevice::Read(void* pBuffer, DWORD nToRead, DWORD* pnRead)
{
    Sync();
    BYTE* pBytes = static_cast<BYTE*>(pBuffer);
    DWORD nGot = DWORD(m_line.TakeInput(pBytes, nToRead));
    if (ReturnsAtOnce()) {
        if (nGot == 0 && nToRead != 0)
            IdlePoll();
    } else {
        nGot = WaitForInput(pBytes, nGot, nToRead);
    }
    *pnRead = nGot;
    return true;
}

void CSimSerialDevice::IdlePoll()
{
    uint64_t nNow = m_clock.NowNs();
    AdvanceTo(std::min(m_line.Scheduler().NextTime(), nNow + kIdlePollNs));
}

// The total time-out runs from the call, the interval time-out from the latest byte.
DWORD CSimSerialDevice::WaitForInput(BYTE* pBuffer, DWORD nGot, DWORD nToRead)
{
    uint64_t nStart = m_clock.NowNs();
    uint64_t nTotalMs = uint64_t(m_timeouts.m_dwReadTotalTimeoutMultiplier) * nToRead +
                        m_timeouts.m_dwReadTotalTimeoutConstant;
    uint64_t nDeadline = nTotalMs == 0 ? SIM_NO_TIME : LaterByMs(nStart, nTotalMs);
    uint64_t nLastByte = nStart;
    while (nGot < nToRead) {
        uint64_t nLimit = nDeadline;
        if (nGot > 0 && m_timeouts.m_dwReadIntervalTimeout != 0)
            nLimit = std::min(nLimit, LaterByMs(nLastByte, m_timeouts.m_dwReadIntervalTimeout));
        uint64_t nNext = m_line.Scheduler().NextTime();
        if (nNext == SIM_NO_TIME || nNext > nLimit) {
            // With no limit and nothing on the way a real read would block for ever.
            if (nLimit != SIM_NO_TIME)
                AdvanceTo(nLimit);
            break;
        }
        AdvanceTo(nNext);
        DWORD nNew = DWORD(m_line.TakeInput(pBuffer + nGot, nToRead - nGot));
        if (nNew != 0) {
            nGot += nNew;
            nLastByte = nNext;
        }
    }
    return nGot;
}

std::unique_ptr<CSerialDevice> CSimSerialDeviceProvider::Open(const std::string& strPortName)
{
    auto it = m_lines.find(strPortName);
    if (it == m_lines.end() || it->second->IsOpen())
        return nullptr;
    return std::make_unique<CSimSerialDevice>(*it->second, m_clock);
}
