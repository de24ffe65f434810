#pragma once
// The installer's serial device on a simulated line, in virtual time. Events on the line
// fall due lazily: every call first runs the world up to the clock's time, so a Sleep on
// the clock is seen at the next call. Reads wait in virtual time under the COMMTIMEOUTS
// rules; a write returns when its last byte has left, as the line time of its bytes.
#include <map>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/SerialDevice.h"
#include "sim/SimLine.h"

class CSimSerialDevice : public CSerialDevice {
public:
    CSimSerialDevice(CSimLine& line, CVirtualClock& clock);
    ~CSimSerialDevice() override;
    CSimSerialDevice(const CSimSerialDevice&) = delete;
    CSimSerialDevice& operator=(const CSimSerialDevice&) = delete;

    bool GetLineSettings(CLineSettings& settings) override;
    bool SetLineSettings(const CLineSettings& settings) override;
    bool GetTimeouts(CCommTimeouts& timeouts) override;
    bool SetTimeouts(const CCommTimeouts& timeouts) override;
    bool Purge(bool bTransmit, bool bReceive) override;
    bool Flush() override;
    bool Read(void* pBuffer, DWORD nToRead, DWORD* pnRead) override;
    bool Write(const void* pData, DWORD nToWrite, DWORD* pnWritten) override;

private:
    void Sync();
    void AdvanceTo(uint64_t nTimeNs);
    bool ReturnsAtOnce() const;
    DWORD WaitForInput(BYTE* pBuffer, DWORD nGot, DWORD nToRead);
    void IdlePoll();

    CSimLine& m_line;
    CVirtualClock& m_clock;
    CCommTimeouts m_timeouts;
};

// Puts simulated lines behind port names: a test connects a unit to "\\.\COM3" only, and
// the other names fail to open as missing ports do.
class CSimSerialDeviceProvider : public CSerialDeviceProvider {
public:
    explicit CSimSerialDeviceProvider(CVirtualClock& clock) : m_clock(clock) {}
    void Connect(const std::string& strPortName, CSimLine& line) { m_lines[strPortName] = &line; }
    // Null for an unknown name, and for a line already open (a busy port).
    std::unique_ptr<CSerialDevice> Open(const std::string& strPortName) override;

private:
    CVirtualClock& m_clock;
    std::map<std::string, CSimLine*> m_lines;
};
