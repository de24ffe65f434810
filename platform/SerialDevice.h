#pragma once
// A serial device as the installer uses it: the Win32 comm API's meaning, without Win32.
#include <memory>
#include <string>

#include "platform/Types.h"

// Line settings; fields not named here (DTR/RTS control, handshake lines) are the
// device's and stay as they were read.
struct CLineSettings {
    DWORD m_dwBaudRate = 19200;  // 0 drops the line (hang-up) until a real speed is set
    BYTE m_nByteSize = 8;
    BYTE m_nParity = 0;    // 0 none, 1 odd, 2 even
    BYTE m_nStopBits = 2;  // 0 one, 1 one and a half, 2 two (as ONESTOPBIT..TWOSTOPBITS)
    bool m_bBinary = true;
    bool m_bOutX = false;  // XON/XOFF on output
    bool m_bInX = false;   // XON/XOFF on input
    bool m_bOutxCtsFlow = false;
};

// The five read/write time-outs, in milliseconds, with exactly the COMMTIMEOUTS meaning:
// - interval MAXDWORD with both read totals 0: a read returns at once with what is buffered;
// - otherwise a read waits at most multiplier * bytes + constant ms in total (no total limit
//   when both are 0), and once a byte has arrived at most interval ms for the next (0: off).
struct CCommTimeouts {
    DWORD m_dwReadIntervalTimeout = 0;
    DWORD m_dwReadTotalTimeoutMultiplier = 0;
    DWORD m_dwReadTotalTimeoutConstant = 0;
    DWORD m_dwWriteTotalTimeoutMultiplier = 0;
    DWORD m_dwWriteTotalTimeoutConstant = 0;
};
constexpr DWORD MAXDWORD_TIMEOUT = 0xFFFFFFFFu;

// An open device; destroying it closes it. Every call returns false on a device error.
class CSerialDevice {
public:
    virtual ~CSerialDevice() = default;
    virtual bool GetLineSettings(CLineSettings& settings) = 0;
    virtual bool SetLineSettings(const CLineSettings& settings) = 0;
    virtual bool GetTimeouts(CCommTimeouts& timeouts) = 0;
    virtual bool SetTimeouts(const CCommTimeouts& timeouts) = 0;
    // Discards what is waiting to be sent and/or what has been received.
    virtual bool Purge(bool bTransmit, bool bReceive) = 0;
    // Returns when every byte written so far has left the device.
    virtual bool Flush() = 0;
    // Reads up to nToRead bytes under the current time-outs; *pnRead may be 0.
    virtual bool Read(void* pBuffer, DWORD nToRead, DWORD* pnRead) = 0;
    virtual bool Write(const void* pData, DWORD nToWrite, DWORD* pnWritten) = 0;
};

// Opens devices by the installer's port names ("\\.\COM1" .. "\\.\COM8").
// Returns null when the name maps to no device or the device cannot be opened
// exclusively (busy), as CreateFile fails on Windows.
class CSerialDeviceProvider {
public:
    virtual ~CSerialDeviceProvider() = default;
    virtual std::unique_ptr<CSerialDevice> Open(const std::string& strPortName) = 0;
};
