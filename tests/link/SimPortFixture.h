#pragma once
// A CSerialPort open at 19200 bit/s on a scripted unit, in virtual time; and a temporary
// working directory for tests that look at "debug.log".
#include <gtest/gtest.h>

#include <string>

#include "link/SerialPort.h"
#include "platform/Clock.h"
#include "sim/ScriptedPeer.h"
#include "sim/SimLine.h"
#include "sim/SimSerialDevice.h"

constexpr uint64_t kMsNs = SIM_NS_PER_MS;

// Line time of n bytes sent back to back at dwBaud.
constexpr uint64_t LineNs(uint64_t nBytes, DWORD dwBaud)
{
    return nBytes * 11000000000ull / dwBaud;
}

class CSimPortTest : public ::testing::Test {
protected:
    void SetUp() override;
    // What the unit has received, one string per write burst.
    std::vector<std::string> Writes() const;

    CVirtualClock m_clock;
    CSimScheduler m_scheduler;
    CSimLine m_line{m_scheduler};
    CScriptedPeer m_unit{m_line};
    CSimSerialDeviceProvider m_devices{m_clock};
    CPlatform m_platform{m_devices, m_clock};
    CSerialPort m_port{m_platform};
    std::string m_strStatus;
};

// Counts the opens of ports, so a test sees the reopens.
class CCountingDevices : public CSerialDeviceProvider {
public:
    explicit CCountingDevices(CSerialDeviceProvider& devices) : m_devices(devices) {}
    std::unique_ptr<CSerialDevice> Open(const std::string& strName) override
    {
        ++m_nOpens;
        return m_devices.Open(strName);
    }
    CSerialDeviceProvider& m_devices;
    int m_nOpens = 0;
};

// Runs the test in a fresh temporary directory with the trace log not yet opened.
class CScopedWorkDir {
public:
    CScopedWorkDir();
    ~CScopedWorkDir();
    CScopedWorkDir(const CScopedWorkDir&) = delete;
    CScopedWorkDir& operator=(const CScopedWorkDir&) = delete;

    static bool LogExists();
    static std::string ReadLog();

private:
    std::string m_strOldDir;
    std::string m_strDir;
};
