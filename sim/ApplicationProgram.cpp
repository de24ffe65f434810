#include "sim/ApplicationProgram.h"

#include <cctype>
#include <cstring>

#include "platform/Settings.h"
#include "sim/Unit.h"

namespace {
// The unit keeps its clock in 24-hour form; "STF?" reports that as its fourth character.
constexpr const char* kClockFormatAnswer = "STF1\n";
constexpr const char* kZoneSettings = "MS";  // mute, source
constexpr const char* kSettings[] = {"SST", "SVM"};

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// "HH:MM" on the 24-hour clock, or "HH:MM" with "AM"/"PM" on the 12-hour one.
bool IsClockTime(const std::string& str)
{
    if (str.size() < 5 || !IsDigit(str[0]) || !IsDigit(str[1]) || str[2] != ':' || !IsDigit(str[3]) ||
        !IsDigit(str[4]))
        return false;
    const std::string strRest = str.substr(5);
    return strRest.empty() || strRest == "AM" || strRest == "PM";
}
}  // namespace

const CLineCommand<CApplication> CApplication::s_aCommands[] = {
    {"STF?", false, &CApplication::ClockFormat},
    {"STD", true, &CApplication::ClockDay},
    {"STC", true, &CApplication::ClockTime},
    {"P", true, &CApplication::Zone},
};

bool CApplication::OnOwnLine(const std::string& strLine)
{
    if (strLine == CSettings().m_strDebugAccessCode) {
        EnterDebug(strLine);
        return true;
    }
    for (size_t i = 0; i < std::size(kSettings); ++i) {
        if (strLine.size() == 4 && strLine.compare(0, 3, kSettings[i]) == 0) {
            Setting(strLine);
            return true;
        }
    }
    return DispatchLine(*this, s_aCommands, strLine) || m_dsp.OnLine(strLine);
}

// The interpreter takes over at the application's speed once the acknowledgement has gone.
void CApplication::EnterDebug(const std::string& /*strArgument*/)
{
    m_unit.Answer("\n", [this] { m_unit.Run(UP_DEBUG_INTERPRETER); });
}

// "PzXv": zone z (1..3), X = P power, M mute, S source; v a value or "?" to ask.
void CApplication::Zone(const std::string& strArgument)
{
    const std::string strCommand = "P" + strArgument;
    if (strArgument.size() != 3 || strArgument[0] < '1' || strArgument[0] > '3') {
        Refuse(strCommand);
        return;
    }
    const int nZone = strArgument[0] - '0';
    if (strArgument[1] == 'P')
        ZonePower(nZone, strArgument[2], strCommand);
    else
        ZoneSetting(nZone, strArgument[1], strCommand);
}

void CApplication::ZonePower(int nZone, char cValue, const std::string& strCommand)
{
    CUnitPower& power = m_unit.Power();
    if (cValue == '?') {
        m_unit.Answer(strCommand.substr(0, 3) + (power.ZoneOn(nZone) ? "1" : "0") + "\n");
    } else if (cValue == '0' || cValue == '1') {
        power.SetZone(nZone, cValue == '1', m_unit.Now());
        Acknowledge();
    } else {
        Refuse(strCommand);
    }
}

void CApplication::ZoneSetting(int nZone, char cSetting, const std::string& strCommand)
{
    const char* pSetting = std::strchr(kZoneSettings, cSetting);
    if (cSetting == '\0' || pSetting == nullptr)
        Refuse(strCommand);
    else
        HoldSetting(m_aacZoneSetting[nZone - 1][pSetting - kZoneSettings], strCommand);
}

// "SSTv", "SVMv".
void CApplication::Setting(const std::string& strLine)
{
    size_t nSetting = 0;
    while (strLine.compare(0, 3, kSettings[nSetting]) != 0)
        ++nSetting;
    HoldSetting(m_acSetting[nSetting], strLine);
}

// The command's last character is a digit to keep, or "?" to ask for the one kept.
void CApplication::HoldSetting(char& cHeld, const std::string& strCommand)
{
    const char cValue = strCommand.back();
    if (cValue == '?') {
        m_unit.Answer(strCommand.substr(0, strCommand.size() - 1) + cHeld + "\n");
    } else if (IsDigit(cValue)) {
        cHeld = cValue;
        Acknowledge();
    } else {
        Refuse(strCommand);
    }
}

void CApplication::ClockFormat(const std::string& /*strArgument*/)
{
    m_unit.Answer(kClockFormatAnswer);
}

// Sunday 1 .. Saturday 7; 0 when the computer could not tell.
void CApplication::ClockDay(const std::string& strArgument)
{
    if (strArgument.size() == 1 && strArgument[0] >= '0' && strArgument[0] <= '7')
        Acknowledge();
    else
        Refuse("STD" + strArgument);
}

void CApplication::ClockTime(const std::string& strArgument)
{
    if (IsClockTime(strArgument))
        Acknowledge();
    else
        Refuse("STC" + strArgument);
}
