#include "platform/Platform.h"

#include "platform/PortMap.h"
#include "platform/TermiosSerialDevice.h"

namespace {
// The machine's devices and clock, scanned and read once for the life of the process.
struct CSystemParts {
    CTermiosDeviceProvider m_devices{CPortMap::FromEnvironment()};
    CSystemClock m_clock;
    CPlatform m_platform{m_devices, m_clock, CSettings::FromEnvironment()};
};
}  // namespace

CPlatform& CPlatform::System()
{
    static CSystemParts g_system;  // built on first use; C++ makes that thread-safe
    return g_system.m_platform;
}
