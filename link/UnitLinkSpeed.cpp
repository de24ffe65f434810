// SwitchUnitLinkSpeed: the application or the debug interpreter and the port together to
// the speed of m_nSpeedIndex.
#include "link/UnitLinkSpeed.h"

#include "link/ModelTable.h"
#include "link/SerialPort.h"

// Indexed by speed index: index 0 sends code 4, and index 1 sends code 0.
const unsigned g_anUnitSpeedCodes[UNIT_SPEED_CODE_COUNT] = {4, 0, 1, 2, 3, 5, 6, 7};

namespace {
// Five bytes are written: "dB4\n" plus its terminating zero, or the five characters of "SSB4\n"
// without their zero.
constexpr int kSpeedCommandLength = 5;  // "dB4\n" goes with its terminating zero
constexpr int kSettleDelayMs = 500;
constexpr DWORD kDiscardSize = 64;
constexpr int kChecks = 3;
constexpr UINT kCheckTimeoutMs = 500;
constexpr int kCheckReplySize = 64;
constexpr int kCheckRetries = 3;
const char* const kUnitNames[] = {"VOV 20", "VOV 30", "VOV 40", "VOV 50", "Ziduruzer T"};

void DiscardInput(CSerialPort& port)
{
    char achScratch[kDiscardSize];
    DWORD nRead = 0;
    port.ReadPort(achScratch, kDiscardSize, &nRead);
}

void SendSpeedCommand(CSerialPort& port)
{
    char szCommand[COMMAND_BUFFER_SIZE];
    // The modulo maps any index, including a negative one cast to unsigned, into the table.
    unsigned nCode = g_anUnitSpeedCodes[unsigned(port.m_nSpeedIndex) % UNIT_SPEED_CODE_COUNT];
    if (port.m_nPortState == PORT_STATE_DEBUG) {
        CSerialPort::FormatCommand(szCommand, "dB%1u\n", nCode);
    } else {
        CSerialPort::FormatCommand(szCommand, "SSB%1u\n", nCode);
        port.Delay(kSettleDelayMs);
    }
    DWORD nWritten = 0;
    // The order matters. First wait for the unit to switch and drain input that arrived at the old
    // speed. Then reconfigure the port and drain again, so the checks start from empty input.
    port.WakeAndWrite(szCommand, kSpeedCommandLength, &nWritten);
    port.Delay(kSettleDelayMs);
    DiscardInput(port);
    port.ConfigurePort();
    DiscardInput(port);
}

enum class ECheck { Answered, Wrong, Again };

ECheck CheckReply(const CSerialPort& port, const std::string& strReply, int nCheck)
{
    if (strReply.empty())
        return ECheck::Again;
    // In the debug state, "Invalid" from the second check on counts as an answer. Otherwise
    // "Invalid" or a leading newline means try again, a unit name means answered, and anything
    // else is Wrong, which ends the checks at once.
    bool bInvalid = Contains(strReply, "Invalid");
    if (port.m_nPortState == PORT_STATE_DEBUG && nCheck > 0 && bInvalid)
        return ECheck::Answered;
    if (bInvalid || strReply[0] == '\n')
        return ECheck::Again;
    for (const char* pszName : kUnitNames)
        if (Contains(strReply, pszName))
            return ECheck::Answered;
    return ECheck::Wrong;
}

// Up to three "?\n" at the new speed; true when the unit answered there.
bool UnitAnswers(CSerialPort& port)
{
    std::string strReply;
    for (int nCheck = 0; nCheck < kChecks; ++nCheck) {
        DiscardInput(port);
        char szReply[kCheckReplySize + 1];
        port.WriteToVOVAndWaitFor("?\n", 2, kCheckTimeoutMs, szReply, kCheckReplySize, 0, kCheckRetries);
        strReply = szReply;
        switch (CheckReply(port, strReply, nCheck)) {
        case ECheck::Answered:
            return true;
        case ECheck::Wrong:
            return false;
        case ECheck::Again:
            break;
        }
    }
    // After three Again results, any non-empty last reply counts as answered; only an empty one
    // gives false.
    return !strReply.empty();
}
}  // namespace

// Returns 1 when the unit answers at m_nSpeedIndex, and 0 after closing the port. The speed
// command is sent only when the line's baud rate differs from that speed, so at the right speed
// this only checks.
int CSerialPort::SwitchUnitLinkSpeed()
{
    CLineSettings settings;
    if (!m_hPort || !m_hPort->GetLineSettings(settings)) {
        ClosePort();
        return 0;
    }
    if (settings.m_dwBaudRate != SpeedOfIndex(m_nSpeedIndex))
        SendSpeedCommand(*this);
    Delay(kSettleDelayMs);
    if (UnitAnswers(*this))
        return 1;
    ClosePort();
    return 0;
}
