#pragma once
// The application's debug command interpreter: "d" commands for the engineers, the way back
// to the application ("dx") and into the ISP loader; anything else, "?" included, is an
// "Invalid Command". Later command groups join the table: "de" external flash, "ds"/"dq"/...
// DSP host commands, "dw" pass-through to the video board, "dR".
#include <string>

#include "sim/LineProgram.h"

class CDebugInterpreter : public CLineProgram {
public:
    using CLineProgram::CLineProgram;
    void Start() override;

protected:
    void OnLine(const std::string& strLine) override;
    void Refuse(const std::string& strLine) override;

private:
    void Leave(const std::string& strArgument);
    void ChangeSpeed(const std::string& strArgument);
    void PowerState(const std::string& strArgument);

    static const CLineCommand<CDebugInterpreter> s_aCommands[];
};
