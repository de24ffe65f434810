#pragma once
// The whole unit as the installer's cable meets it: its memories, the programs of its
// motherboard microcontroller (one runs at a time and gets what the UART receives), its UART
// with its own speed, its power, and the faults put on it. Event-driven on a scheduler; the
// driver (simulated line in virtual time, or a pty in real time) is behind CUnitLink.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "sim/DspModule.h"
#include "sim/OkiController.h"
#include "sim/SimLine.h"
#include "sim/SimScheduler.h"
#include "sim/UartSampler.h"
#include "sim/UnitFaults.h"
#include "sim/UnitFirmware.h"
#include "sim/UnitMemories.h"
#include "sim/UnitPower.h"
#include "sim/UnitProgram.h"
#include "sim/UnitTranscript.h"

// The unit's end of the cable.
class CUnitLink {
public:
    virtual ~CUnitLink() = default;
    virtual void SendToInstaller(const std::string& strBytes, DWORD dwBaud) = 0;
    // What the installer's port listens at; 0 while it is down.
    virtual DWORD InstallerBaud() const = 0;
};

class CSimLineLink : public CUnitLink {
public:
    explicit CSimLineLink(CSimLine& line) : m_line(line) {}
    void SendToInstaller(const std::string& strBytes, DWORD dwBaud) override { m_line.SendToInstaller(strBytes, dwBaud); }
    DWORD InstallerBaud() const override { return m_line.InstallerBaud(); }

private:
    CSimLine& m_line;
};

class CUnit : public CSimPeer {
public:
    CUnit(CSimScheduler& scheduler, CUnitLink& link, const CUnitMemories& memories,
          const CFaultSpec& faults = CFaultSpec());
    ~CUnit() override;
    CUnit(const CUnit&) = delete;
    CUnit& operator=(const CUnit&) = delete;

    // The unit as the user left it before the run: switched on long ago, zone 1 on, its
    // flash program (or its loader) running. A unit never switched on stays silent.
    void SwitchOn();
    void OnByte(BYTE byte, DWORD dwInstallerBaud) override;

    EUnitProgram Running() const { return m_eRunning; }
    DWORD Speed() const { return m_sampler.Baud(); }
    CUnitMemories& Memories() { return m_memories; }
    const CUnitMemories& Memories() const { return m_memories; }
    CUnitPower& Power() { return m_power; }
    CDspModule& Dsp() { return m_dsp; }
    COkiController& Oki() { return m_oki; }
    const CUnitTranscript& Transcript() const { return m_transcript; }

    // --- for the unit's programs ---
    uint64_t Now() const { return m_scheduler.Now(); }
    void SetSpeed(DWORD dwBaud);
    // Sends at the unit's speed after the running program's reaction time, then runs then.
    void Answer(const std::string& strBytes, std::function<void()> then = nullptr);
    // Runs fn after nDelayNs, unless a reset or power cut comes first.
    void After(uint64_t nDelayNs, std::function<void()> fn);
    // Hands the UART to another program at once.
    void Run(EUnitProgram eProgram);
    // The microcontroller resets: nothing answers for nDelayNs, then the ISP loader runs when
    // asked for, else what the memories start.
    void Reset(uint64_t nDelayNs, bool bEnterLoader);
    // The loader hands over to the flash program, which answers after its boot time; false
    // (the loader stays) when the memories start no program.
    bool StartFlashProgram();
    // Writes a memory over nDurationNs, one write at a time. A power cut on the way leaves
    // the bytes written so far and, after them, erased cells where the write erases first
    // (bErasesFirst), the old ones otherwise. then runs once it is done.
    void WriteMemory(EUnitMemory eMemory, size_t nOffset, const std::vector<BYTE>& abData, uint64_t nDurationNs,
                     bool bErasesFirst, std::function<void()> then);

private:
    void Send(const std::string& strBytes);
    void Deliver(const std::vector<CUartByte>& aBytes);
    void ScheduleSamplerFlush(DWORD dwInstallerBaud);
    void CutPower();
    void FinishWrite(size_t nDone);

    struct CMemoryWrite {
        EUnitMemory m_eMemory;
        size_t m_nOffset;
        std::vector<BYTE> m_abData;
        uint64_t m_nStartNs;
        uint64_t m_nEndNs;
        bool m_bErasesFirst;
    };

    CSimScheduler& m_scheduler;
    CUnitLink& m_link;
    CUnitMemories m_memories;
    CFaultInjector m_faults;
    CUnitPower m_power;
    CDspModule m_dsp{*this};
    CUnitTranscript m_transcript;
    CUartSampler m_sampler;
    std::array<std::unique_ptr<CUnitProgram>, UP_COUNT> m_apPrograms;
    COkiController m_oki{*this};  // the video board's controller
    std::shared_ptr<CMemoryWrite> m_pWriting;  // the write under way, if any
    EUnitProgram m_eRunning = UP_NONE;
    bool m_bSwitchedOn = false;
    uint64_t m_nEpoch = 0;         // a reset cancels what was scheduled before it
    uint64_t m_nFramesIn = 0;      // frames received; a flush is stale once more came
    std::shared_ptr<bool> m_pbAlive;  // scheduled events outliving the unit do nothing
};
