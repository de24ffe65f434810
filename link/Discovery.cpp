// FindVOV and its probe: the scan of COM1..COM8 at every speed for the unit.
#include <cstdio>

#include "link/ModelTable.h"
#include "link/TraceScope.h"
#include "link/UnitQuery.h"

namespace {
const char kNotFoundText[] =
    "Warning : Unable to locate Vivora hardware on any serial port. Check cable connection and try again";
const char kConfigureFailedText[] = "Failed to switch to 115200 kbs";
constexpr int kLastPortNumber = 8;
constexpr int kStartApplicationDelayMs = 1000;
constexpr UINT kLeaveDebugTimeoutMs = 1500;
constexpr int kLeaveDebugDelayMs = 2000;
constexpr UINT kResetTimeoutMs = 900;

// The ISP loader answered: it starts the application, which the next query meets.
void StartApplicationFromLoader(CSerialPort& port, std::string* status)
{
    port.WriteAndCheckCR("X", 1);
    port.Delay(kStartApplicationDelayMs);
    if (!port.IsPortOpen())
        port.ReopenPort(status);
}

// The debug interpreter answered: take the unit back to its application.
void LeaveDebugInterpreter(CSerialPort& port)
{
    port.WriteToVOVAndWait("dx\n", 3, kLeaveDebugTimeoutMs);
    port.Delay(kLeaveDebugDelayMs);
    port.WriteToVOVAndWait("@0\n", 3, kResetTimeoutMs);
    port.m_nPortState = PORT_STATE_UNKNOWN;
}

bool ProbeMatches(CSerialPort& port, std::string* status, std::string* pMatch)
{
    std::string strReply = QueryUnit(port);
    switch (ClassifyQueryReply(port, strReply)) {
    case EQueryReply::IspBanner:
        StartApplicationFromLoader(port, status);
        [[fallthrough]];
    case EQueryReply::Banner:
        *pMatch = strReply;
        return true;
    case EQueryReply::InvalidCommand:
        LeaveDebugInterpreter(port);
        break;
    case EQueryReply::LoaderPrompt:
        StartApplicationFromLoader(port, status);
        port.m_nPortState = PORT_STATE_LOADER;
        break;
    case EQueryReply::BootPrompt:
    case EQueryReply::Unknown:
        break;
    }
    return false;
}

// Probes from speed index 0 upwards; the speed index ends below 8 when the unit answered.
void ProbeSpeeds(CSerialPort& port, std::string* status)
{
    // A loader seen above 19200 is probed once more at 19200, where it starts; only once,
    // so that a unit changing its answers cannot keep the scan going round.
    bool bBackAtStart = false;
    while (!port.ProbePort(status)) {
        if (port.m_nPortState == PORT_STATE_LOADER && port.m_nSpeedIndex == 0)
            return;  // a loader that only answers "??" counts as found at 19200
        if (port.m_nPortState == PORT_STATE_LOADER && !bBackAtStart) {
            bBackAtStart = true;
            port.m_nSpeedIndex = 0;
        } else if (++port.m_nSpeedIndex >= SPEED_INDEX_COUNT) {
            return;
        }
    }
}

bool OpenForScan(CSerialPort& port, std::string* status)
{
    if (!port.ReopenPort(status))
        return false;
    port.m_bNoWaitReads = 0;
    return port.SetPortTimeouts() || port.ReopenPort(status);
}

// A unit identified before is looked for again on the port where it was found.
bool ScanPort(CSerialPort& port, std::string* status)
{
    port.m_nSpeedIndex = 0;
    if (port.m_nPortState == PORT_STATE_UNKNOWN) {
        char szName[32];
        std::snprintf(szName, sizeof szName, "\\\\.\\COM%d", port.m_nPortNumber);
        port.m_strPortName = szName;
    }
    if (!OpenForScan(port, status))
        return false;
    ProbeSpeeds(port, status);
    port.ClosePort();
    return port.m_nSpeedIndex < SPEED_INDEX_COUNT;
}
}  // namespace

int CSerialPort::ProbePort(std::string* status)
{
    if (!ConfigurePort()) {
        *status = kConfigureFailedText;
        ClosePort();
        return 0;
    }
    std::string strMatch;
    for (int i = 0; i < QUERIES_PER_SPEED; ++i)
        if (ProbeMatches(*this, status, &strMatch))
            return AssumeFamilyModel(*this, strMatch, true) ? 1 : 0;
    return 0;
}

int CSerialPort::FindVOV(std::string* status)
{
    CTraceScope scope(*this, "CSerialPort::FindVOV");
    if (m_nPortState == PORT_STATE_UNKNOWN || m_nPortNumber < 1 || m_nPortNumber > kLastPortNumber)
        m_nPortNumber = 1;
    for (; m_nPortNumber <= kLastPortNumber; ++m_nPortNumber)
        if (ScanPort(*this, status))
            return ReportModelFound(status);
    // No index past the speed table is left behind for the steps that follow.
    m_nSpeedIndex = 0;
    *status = kNotFoundText;
    return 0;
}
