// The unit's power zones: all three off, and the unit powered up (in its debug interpreter
// when the caller asks for the power state there).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "link/AccessCode.h"
#include "link/ModelTable.h"

namespace {
constexpr int kZoneCount = 3;
constexpr UINT kZoneOffTimeoutMs = 100;
constexpr UINT kZoneOffAgainTimeoutMs = 50;
constexpr UINT kZone1AskTimeoutMs = 400;
constexpr UINT kZoneAskTimeoutMs = 200;
constexpr int kOffRounds = 4;
constexpr int kZoneReplySize = 7;
constexpr int kZone1ReplySize = 5;
constexpr int kQueryRetries = 3;
constexpr UINT kDebugPowerTimeoutMs = 400;
constexpr int kDebugPowerReplySize = 3;
constexpr long kDebugPowerUp = 9;
constexpr int kDebugPollPeriodMs = 1000;
constexpr uint64_t kDebugPollMs = 15000;
constexpr uint64_t kPowerPollMs = 35000;
constexpr int kPowerSettleMs = 10000;
constexpr int kAlreadyOnDelayMs = 100;
constexpr UINT kStandbyOffTimeoutMs = 2000;
constexpr UINT kFirstAskTimeoutMs = 400;
constexpr UINT kPollTimeoutMs = 2000;
constexpr UINT kZoneOnTimeoutMs = 200;
constexpr UINT kDebugAccessTimeoutMs = 2000;
constexpr int kLongestReply = 7;

// "P1P0", "P2P?", ...: zone nZone, and its state or the question.
std::string ZoneText(int nZone, char chState)
{
    char szText[8];
    std::snprintf(szText, sizeof szText, "P%dP%c", nZone, chState);
    return szText;
}

void Wait(CSerialPort& port, const char* pszCommand, UINT nTimeout)
{
    port.WriteToVOVAndWait(pszCommand, int(std::char_traits<char>::length(pszCommand)), nTimeout);
}

std::string Ask(CSerialPort& port, const char* pszCommand, UINT nTimeout, int nReplySize)
{
    char szReply[kLongestReply + 1];
    port.WriteToVOVAndWaitFor(pszCommand, int(std::char_traits<char>::length(pszCommand)), nTimeout, szReply,
                              nReplySize, 0, kQueryRetries);
    return szReply;
}

// True when the zone reports off; a zone still on is told again.
bool ZoneIsOff(CSerialPort& port, int nZone)
{
    UINT nTimeout = nZone == 1 ? kZone1AskTimeoutMs : kZoneAskTimeoutMs;
    std::string strReply = Ask(port, (ZoneText(nZone, '?') + "\n").c_str(), nTimeout, kZoneReplySize);
    if (Contains(strReply, ZoneText(nZone, '1').c_str())) {
        Wait(port, (ZoneText(nZone, '0') + "\n").c_str(), kZoneOffAgainTimeoutMs);
        return false;
    }
    return Contains(strReply, ZoneText(nZone, '0').c_str());
}

bool AllZonesOff(CSerialPort& port)
{
    int nOff = 0;
    for (int nZone = 1; nZone <= kZoneCount; ++nZone)
        nOff += ZoneIsOff(port, nZone) ? 1 : 0;
    return nOff == kZoneCount;
}

long AskDebugPowerState(CSerialPort& port)
{
    std::string strReply = Ask(port, "dP?\n", kDebugPowerTimeoutMs, kDebugPowerReplySize);
    return std::strtol(strReply.c_str(), nullptr, 16);
}

std::string AskZone1(CSerialPort& port, UINT nTimeout)
{
    return Ask(port, "P1P?\n", nTimeout, kZone1ReplySize);
}

struct CTimedCommand {
    const char* m_pszCommand;
    UINT m_nTimeout;
};

template <size_t N>
void WaitAll(CSerialPort& port, const CTimedCommand (&aCommands)[N])
{
    for (const CTimedCommand& command : aCommands)
        Wait(port, command.m_pszCommand, command.m_nTimeout);
}

// Zone 1 already on when the power-up starts.
const CTimedCommand kAlreadyOn[] = {{"SVM0\n", 400}, {"P1M1\n", 200}, {"P1S4\n", 400}};
// Zone 1 switched on, the power state not asked.
const CTimedCommand kSwitchedOn[] = {{"P1S4\n", 400}, {"SVM0\n", 400}, {"P1M1\n", 200}};
// Zone 1 found on while polling.
const CTimedCommand kFoundOn[] = {{"P1S4\n", 400}, {"SVM0\n", 4000}, {"P1M1\n", 200}};
// Zone 1 found off while polling.
const CTimedCommand kFoundOff[] = {{"P1P1\n", 200}, {"P1S4\n", 400}, {"SVM0\n", 4000}, {"P1M1\n", 200}};

// Zone 1 polled until it reports on; true when it did within the time.
bool PollUntilOn(CSerialPort& port)
{
    const uint64_t nStartMs = port.NowMs();
    do {
        std::string strReply = AskZone1(port, kPollTimeoutMs);
        if (Contains(strReply, "P1P1")) {
            WaitAll(port, kFoundOn);
            return true;
        }
        if (Contains(strReply, "P1P0")) {
            WaitAll(port, kFoundOff);
            port.Delay(kPowerSettleMs);
        }
    } while (port.NowMs() - nStartMs < kPowerPollMs);
    return false;
}

enum class EPowerUp { Up, Failed, Poll };

// Zone 1 just switched on: the unit says in its debug interpreter when it is up.
EPowerUp AwaitUpInDebugMode(CSerialPort& port)
{
    std::string strScratch;
    SendAccessCode(port, port.m_pPlatform->m_settings.m_strDebugAccessCode, kDebugAccessTimeoutMs);
    if (!port.EnterDebugMode(&strScratch))
        return EPowerUp::Failed;
    const uint64_t nStartMs = port.NowMs();
    do {
        if (AskDebugPowerState(port) == kDebugPowerUp)
            return EPowerUp::Up;
        port.Delay(kDebugPollPeriodMs);
    } while (port.NowMs() - nStartMs < kDebugPollMs);
    // Given up in time: back to the application, which the polling below asks.
    return port.ExitDebugMode(&strScratch) ? EPowerUp::Poll : EPowerUp::Failed;
}

EPowerUp StartPowerUp(CSerialPort& port, bool bQueryPowerState)
{
    Wait(port, "SST0\n", kStandbyOffTimeoutMs);
    if (Contains(AskZone1(port, kFirstAskTimeoutMs), "P1P1")) {
        WaitAll(port, kAlreadyOn);
        port.Delay(kAlreadyOnDelayMs);
        return EPowerUp::Poll;
    }
    Wait(port, "P1P1\n", kZoneOnTimeoutMs);
    if (bQueryPowerState)
        return AwaitUpInDebugMode(port);
    WaitAll(port, kSwitchedOn);
    port.Delay(kPowerSettleMs);
    return EPowerUp::Poll;
}
}  // namespace

int CSerialPort::PowerOffZones()
{
    for (int nZone = 1; nZone <= kZoneCount; ++nZone)
        Wait(*this, (ZoneText(nZone, '0') + "\n").c_str(), kZoneOffTimeoutMs);
    for (int nRound = 0; nRound < kOffRounds; ++nRound)
        if (AllZonesOff(*this))
            return 1;
    return 0;
}

int CSerialPort::PowerUpUnit(int bQueryPowerState)
{
    if (!CheckConnectTo(m_nSpeedIndex))
        return 0;
    std::string strScratch;
    if (m_nPortState == PORT_STATE_DEBUG) {
        if (bQueryPowerState && AskDebugPowerState(*this) == kDebugPowerUp)
            return 1;
        if (!ExitDebugMode(&strScratch))
            return 0;
    }
    switch (StartPowerUp(*this, bQueryPowerState != 0)) {
    case EPowerUp::Up:
        return 1;
    case EPowerUp::Failed:
        return 0;
    case EPowerUp::Poll:
        break;
    }
    if (!PollUntilOn(*this)) {
        ClosePort();
        return 0;
    }
    return !bQueryPowerState || EnterDebugMode(&strScratch) ? 1 : 0;
}
