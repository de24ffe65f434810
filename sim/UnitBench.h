#pragma once
// A simulated unit on the installer's side of the world in one object: the virtual clock,
// the scheduler, the line, the unit and the device provider with the unit behind one COM
// name (the others missing), and the platform a CSerialPort or CInstallerThread is built on.
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/Platform.h"
#include "sim/SimLine.h"
#include "sim/SimScheduler.h"
#include "sim/SimSerialDevice.h"
#include "sim/Unit.h"

constexpr const char* UNIT_BENCH_DEFAULT_PORT = "\\\\.\\COM3";

class CUnitBench {
public:
    // A unit with these memories; bPresent false leaves the cable's far end silent.
    CUnitBench(const CUnitMemories& memories, bool bPresent, const CFaultSpec& faults = CFaultSpec(),
               const std::string& strPortName = UNIT_BENCH_DEFAULT_PORT);
    ~CUnitBench();
    CUnitBench(const CUnitBench&) = delete;
    CUnitBench& operator=(const CUnitBench&) = delete;

    // Null with a message for an unknown scenario or a bad fault text.
    static std::unique_ptr<CUnitBench> ForScenario(const std::string& strScenario, const std::string& strFaults,
                                                   std::string* pstrError,
                                                   const std::string& strPortName = UNIT_BENCH_DEFAULT_PORT);

    CPlatform& Platform() { return m_platform; }
    CVirtualClock& Clock() { return m_clock; }
    CSimScheduler& Scheduler() { return m_scheduler; }
    CSimLine& Line() { return m_line; }
    CUnit& Unit() { return m_unit; }
    // Lets the unit work on, with no installer call to move the clock.
    void Wait(uint64_t nMs);

private:
    CVirtualClock m_clock;
    CSimScheduler m_scheduler;
    CSimLine m_line{m_scheduler};
    CSimLineLink m_link{m_line};
    CUnit m_unit;
    CSimSerialDeviceProvider m_devices{m_clock};
    CPlatform m_platform{m_devices, m_clock};
};
