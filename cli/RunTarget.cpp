#include "cli/RunTarget.h"

#include "platform/TermiosSerialDevice.h"

namespace {
// Real serial devices: nothing to tell at the end.
class CSerialPorts : public CRunTarget {
public:
    bool Finish(std::ostream&, std::string*) override { return true; }
};

// The platform's own: VIVORA_COM_PORTS or the machine's adapters and UARTs.
class CMachinePorts final : public CSerialPorts {
public:
    CPlatform& Platform() override { return CPlatform::System(); }
};

// The devices of --port, in place of the platform's list.
class CGivenPorts final : public CSerialPorts {
public:
    explicit CGivenPorts(const std::vector<std::string>& astrPaths) : m_devices(CPortMap(astrPaths)) {}
    CPlatform& Platform() override { return m_platform; }

private:
    CTermiosDeviceProvider m_devices;
    CSystemClock m_clock;
    CPlatform m_platform{m_devices, m_clock, CSettings::FromEnvironment()};
};
}  // namespace

std::unique_ptr<CRunTarget> MakeRunTarget(const COptions& options, std::string* pstrError)
{
    if (options.m_bSimulate)
        return StartSimulatedUnit(options, pstrError);
    if (!options.m_astrPorts.empty())
        return std::make_unique<CGivenPorts>(options.m_astrPorts);
    return std::make_unique<CMachinePorts>();
}
