#pragma once
// The installer names its ports "\\.\COM1" .. "\\.\COM8"; this maps those numbers to device
// paths. An empty path leaves its COM number unmapped, so that number fails to open as a
// missing COM port does.
#include <string>
#include <vector>

class CPortMap {
public:
    static constexpr int MAX_PORTS = 8;

    // COM1 is the first path; paths past the eighth are dropped (the installer never asks).
    explicit CPortMap(std::vector<std::string> astrPaths);

    // VIVORA_COM_PORTS when set and not empty, else the machine's serial ports.
    static CPortMap FromEnvironment();
    // Colon-separated paths; an empty field leaves that COM number unmapped.
    static CPortMap FromList(const std::string& strList);
    // USB serial adapters first (/dev/serial/by-id resolved, ttyUSB*, ttyACM*), then the
    // built-in UARTs that have hardware behind them. The roots are there for tests.
    static CPortMap Scan(const std::string& strDevRoot = "/dev", const std::string& strSysRoot = "/sys");

    // The device path of "\\.\COMn"; empty when the name is not of that form or unmapped.
    std::string DevicePath(const std::string& strPortName) const;
    const std::vector<std::string>& Paths() const { return m_astrPaths; }

private:
    std::vector<std::string> m_astrPaths;
};

// "ttyUSB2" before "ttyUSB10": digit runs compare by value.
bool NaturalLess(const std::string& strA, const std::string& strB);
