#pragma once
// The unit's application: on top of what every flash program answers, the way into the
// debug command interpreter, the power zones with their mute and source, the system
// settings, the clock and the DSP module's host port.
#include <string>

#include "sim/DspHostPort.h"
#include "sim/FirmwareProgram.h"

class CApplication : public CFirmwareProgram {
public:
    using CFirmwareProgram::CFirmwareProgram;

protected:
    bool OnOwnLine(const std::string& strLine) override;

private:
    void EnterDebug(const std::string& strArgument);
    void Zone(const std::string& strArgument);
    void ZonePower(int nZone, char cValue, const std::string& strCommand);
    void ZoneSetting(int nZone, char cSetting, const std::string& strCommand);
    void Setting(const std::string& strLine);
    void HoldSetting(char& cHeld, const std::string& strCommand);
    void ClockFormat(const std::string& strArgument);
    void ClockDay(const std::string& strArgument);
    void ClockTime(const std::string& strArgument);

    static const CLineCommand<CApplication> s_aCommands[];
    char m_aacZoneSetting[3][2] = {{'0', '1'}, {'0', '1'}, {'0', '1'}};  // mute, source
    char m_acSetting[2] = {'1', '0'};  // standby timer ("SST"), video mode ("SVM")
    CDspHostPort m_dsp{m_unit, ""};
};
