#pragma once
// A JTAG test access port: the 16-state controller clocked by TMS, shifting its instruction
// and data registers between TDI and TDO, driving the device behind it.
#include <cstdint>
#include <deque>
#include <vector>

#include "processors/images/generator/XsvfFormat.h"

// What a TAP controller drives: the device's registers and its reaction to time.
class CJtagDevice {
public:
    virtual ~CJtagDevice() = default;
    virtual size_t IrLength() const = 0;
    virtual void Reset() = 0;                              // on entering Test-Logic-Reset
    virtual JtagBits CaptureDr() = 0;                      // the selected data register
    virtual void UpdateIr(const JtagBits& ir) = 0;
    virtual void UpdateDr(const JtagBits& dr) = 0;
    virtual void RunTestIdle(uint32_t nMicroseconds) = 0;  // time spent in Run-Test/Idle
};

class CJtagTap {
public:
    // TCK runs at 1 MHz.
    static constexpr uint32_t kTckMicroseconds = 1;

    explicit CJtagTap(CJtagDevice& device);

    // One TCK with the given TMS and TDI; returns TDO, which floats high outside Shift-xR.
    bool Clock(bool bTms, bool bTdi);
    // Shortest TMS path; Test-Logic-Reset is always reached by five TMS=1 clocks.
    void GoTo(ETapState target);
    // Time passes in the present state.
    void Wait(uint32_t nMicroseconds);

    static std::vector<bool> PathTo(ETapState from, ETapState to);
    static ETapState Next(ETapState state, bool bTms);

    ETapState State() const { return m_eState; }
    uint64_t ElapsedMicroseconds() const { return m_nElapsedMicroseconds; }

private:
    void Enter(ETapState state);

    CJtagDevice& m_device;
    ETapState m_eState = TAP_RESET;
    std::deque<bool> m_shift;  // the register being shifted; front at TDO
    uint64_t m_nElapsedMicroseconds = 0;
};
