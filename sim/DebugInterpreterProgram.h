#pragma once
// The application's debug command interpreter: "d" commands for the engineers, the way back
// to the application ("dx") and into the ISP loader, the external flash ("de"), the DSP
// module's host port ("ds"/"dq"/"dn"/"dm", "dl"); anything else, "?" included, is an
// "Invalid Command". Later command groups join the table: "dw" pass-through to the video
// board, "dR".
#include <string>

#include "sim/DspHostPort.h"
#include "sim/LineProgram.h"
#include "sim/XFlashCommands.h"

class CDebugInterpreter : public CLineProgram {
public:
    explicit CDebugInterpreter(CUnit& unit) : CLineProgram(unit), m_xflash(unit, *this), m_dsp(unit, "d") {}
    void Start() override;

protected:
    void OnLine(const std::string& strLine) override;
    void Refuse(const std::string& strLine) override;

private:
    void Leave(const std::string& strArgument);
    void ChangeSpeed(const std::string& strArgument);
    void PowerState(const std::string& strArgument);

    static const CLineCommand<CDebugInterpreter> s_aCommands[];
    CXFlashCommands m_xflash;
    CDspHostPort m_dsp;
};
