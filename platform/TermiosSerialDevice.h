#pragma once
// A serial device over POSIX termios, with the Win32 comm API's open, settings and
// time-out behaviour (see platform/SerialDevice.h).
#include <memory>
#include <string>

#include "platform/PortMap.h"
#include "platform/SerialDevice.h"

class CTermiosSerialDevice : public CSerialDevice {
public:
    // Null when the path cannot be opened, is not a terminal, or another open holds it:
    // a busy port fails to open, as it does on Windows.
    static std::unique_ptr<CTermiosSerialDevice> Open(const std::string& strPath);
    ~CTermiosSerialDevice() override;
    CTermiosSerialDevice(const CTermiosSerialDevice&) = delete;
    CTermiosSerialDevice& operator=(const CTermiosSerialDevice&) = delete;

    bool GetLineSettings(CLineSettings& settings) override;
    bool SetLineSettings(const CLineSettings& settings) override;
    bool GetTimeouts(CCommTimeouts& timeouts) override;
    bool SetTimeouts(const CCommTimeouts& timeouts) override;
    bool Purge(bool bTransmit, bool bReceive) override;
    bool Flush() override;
    bool Read(void* pBuffer, DWORD nToRead, DWORD* pnRead) override;
    bool Write(const void* pData, DWORD nToWrite, DWORD* pnWritten) override;

private:
    explicit CTermiosSerialDevice(int nFd) : m_nFd(nFd) {}
    bool Claim();

    int m_nFd;
    bool m_bExclusive = false;  // we set TIOCEXCL and must clear it, the tty outlives our close
    CCommTimeouts m_timeouts;  // all 0 as a fresh Windows port: reads wait for every byte
};

// Opens "\\.\COMn" through a port map.
class CTermiosDeviceProvider : public CSerialDeviceProvider {
public:
    explicit CTermiosDeviceProvider(CPortMap portMap) : m_portMap(std::move(portMap)) {}
    std::unique_ptr<CSerialDevice> Open(const std::string& strPortName) override;
    const CPortMap& PortMap() const { return m_portMap; }

private:
    CPortMap m_portMap;
};

// The line settings in a termios record and back; false for what termios cannot express
// (a speed outside the table, mark or space parity, 1.5 stop bits). Every other flag of the
// record stays as it was.
struct termios;
bool LineSettingsToTermios(const CLineSettings& settings, termios& tio);
bool LineSettingsFromTermios(const termios& tio, CLineSettings& settings);

struct CTermiosSpeed {
    DWORD m_dwBaud;
    unsigned m_nCode;  // speed_t
};
// Every standard termios speed, B0 (hang-up) first.
extern const CTermiosSpeed g_aTermiosSpeeds[];
extern const int g_nTermiosSpeedCount;
