#pragma once
// A simulated RS-232 line between the installer's serial device and the unit (the peer).
// Each direction is a serial transmitter: a byte takes 11 bit times at the speed it is sent
// at (start, 8 data, 2 stop bits) and a burst starts when the one before it has left.
// The peer learns each byte when its last bit has arrived, with the installer's speed;
// what a byte sent at a speed other than the receiver's becomes is the peer's to decide.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/SerialDevice.h"
#include "platform/Types.h"
#include "sim/SimScheduler.h"

class CSimLine;

// The far end of the line: later the unit.
class CSimPeer {
public:
    virtual ~CSimPeer() = default;
    // A byte from the installer has fully arrived (at line.Scheduler().Now()); dwInstallerBaud
    // is the speed the installer sent it at.
    virtual void OnByte(BYTE byte, DWORD dwInstallerBaud) = 0;
    // The installer set another line speed on its port.
    virtual void OnInstallerBaud(DWORD /*dwBaud*/) {}
};

// Nanoseconds one byte (11 bits) takes at dwBaud; 0 when the line is down (baud 0).
uint64_t SimByteTimeNs(DWORD dwBaud);

// One direction of the line.
class CSimTransmitter {
public:
    using Arrival = std::function<void(BYTE byte, DWORD dwBaud)>;
    CSimTransmitter(CSimScheduler& scheduler, Arrival arrive)
        : m_scheduler(scheduler), m_arrive(std::move(arrive)) {}
    // Queues the bytes behind everything sent before; returns when the last one has arrived.
    // Nothing is sent while the line is down (baud 0).
    uint64_t Send(const BYTE* pData, size_t nLength, DWORD dwBaud);
    uint64_t IdleAt() const { return m_nIdleAtNs; }

private:
    CSimScheduler& m_scheduler;
    Arrival m_arrive;
    uint64_t m_nBurstStartNs = 0;
    uint64_t m_nBurstBytes = 0;  // byte end times are counted from the burst start: no drift
    DWORD m_dwBurstBaud = 0;
    uint64_t m_nIdleAtNs = 0;
};

class CSimLine {
public:
    explicit CSimLine(CSimScheduler& scheduler);
    CSimLine(const CSimLine&) = delete;
    CSimLine& operator=(const CSimLine&) = delete;

    CSimScheduler& Scheduler() { return m_scheduler; }

    // --- the unit's end ---
    void Connect(CSimPeer* pPeer) { m_pPeer = pPeer; }
    // Sends to the installer at the unit's own speed, after the unit's earlier bursts.
    void SendToInstaller(const std::string& strBytes, DWORD dwBaud);
    DWORD InstallerBaud() const { return m_installerSettings.m_dwBaudRate; }

    // --- the installer's end (its serial device) ---
    bool IsOpen() const { return m_bOpen; }
    // Input that arrives while the port is closed is lost, as on a real port.
    void SetOpen(bool bOpen);
    const CLineSettings& InstallerSettings() const { return m_installerSettings; }
    void SetInstallerSettings(const CLineSettings& settings);
    // Sends at the installer's speed; returns when the last byte has left.
    uint64_t WriteFromInstaller(const BYTE* pData, size_t nLength);
    uint64_t InstallerIdleAt() const { return m_toUnit.IdleAt(); }
    size_t InputSize() const { return m_input.size(); }
    size_t TakeInput(BYTE* pBuffer, size_t nMax);
    void PurgeInput() { m_input.clear(); }

private:
    void ArriveAtUnit(BYTE byte, DWORD dwBaud);
    void ArriveAtInstaller(BYTE byte);

    CSimScheduler& m_scheduler;
    CSimPeer* m_pPeer = nullptr;
    CLineSettings m_installerSettings;  // kept while the port is closed, like the UART's
    bool m_bOpen = false;
    std::deque<BYTE> m_input;
    CSimTransmitter m_toUnit;
    CSimTransmitter m_toInstaller;
};
