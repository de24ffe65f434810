#pragma once
// A unit on a bench with the installer's device open on it at 19200 bit/s, talked to with
// raw writes and reads in virtual time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "link/SerialPort.h"
#include "sim/UnitBench.h"
#include "sim/UnitScenarios.h"

// A CSerialPort named and open on the unit of a scenario's bench, as the installer's
// operations find it.
class CBenchPort {
public:
    explicit CBenchPort(const std::string& strScenario, const std::string& strFaults = "");
    CUnitBench& Bench() { return *m_pBench; }
    CSerialPort& Port() { return *m_pPort; }

private:
    std::unique_ptr<CUnitBench> m_pBench;
    std::unique_ptr<CSerialPort> m_pPort;
};

class CUnitBenchTest : public ::testing::Test {
protected:
    void StartScenario(const std::string& strScenario, const std::string& strFaults = "");
    void StartWith(const CUnitMemories& memories);
    static CUnitMemories ScenarioMemories(const std::string& strScenario);

    void SetBaud(DWORD dwBaud);
    void Write(const std::string& strBytes);
    // Everything that arrives within nMs of now.
    std::string Collect(uint64_t nMs);
    // Writes, then collects for nMs.
    std::string Exchange(const std::string& strBytes, uint64_t nMs = 50);
    uint64_t NowMs() { return m_pBench->Clock().NowMs(); }

    std::unique_ptr<CUnitBench> m_pBench;
    std::unique_ptr<CSerialDevice> m_pDevice;
};
