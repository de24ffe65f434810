#pragma once
// The application's debug command interpreter: "d" commands for the engineers, the way back
// to the application ("dx") and into the ISP loader, the external flash ("de"), the DSP
// module's host port ("ds"/"dq"/"dn"/"dm", "dl"); anything else, "?" included, is an
// "Invalid Command". The video board's link ("dw", "dR") is COkiLink.
#include <string>

#include "sim/DspHostPort.h"
#include "sim/LineProgram.h"
#include "sim/OkiLink.h"
#include "sim/XFlashCommands.h"

class CDebugInterpreter : public CLineProgram {
public:
    explicit CDebugInterpreter(CUnit& unit)
        : CLineProgram(unit), m_xflash(unit, *this), m_dsp(unit, "d"), m_oki(unit, *this)
    {
    }
    void Start() override;

protected:
    void OnLine(const std::string& strLine) override;
    void Refuse(const std::string& strLine) override;
    bool EndsWithoutNewline(const std::string& strLine) const override { return COkiLink::EndsWithoutNewline(strLine); }

private:
    void Leave(const std::string& strArgument);
    void ChangeSpeed(const std::string& strArgument);
    void PowerState(const std::string& strArgument);

    static const CLineCommand<CDebugInterpreter> s_aCommands[];
    CXFlashCommands m_xflash;
    CDspHostPort m_dsp;
    COkiLink m_oki;
};
