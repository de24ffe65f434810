#include "sim/DebugInterpreterProgram.h"

#include <cstdio>

#include "platform/Settings.h"
#include "sim/Unit.h"
#include "sim/UnitSpeedCodes.h"
#include "sim/UnitTimings.h"

namespace {
constexpr const char* kInvalidAnswer = "Invalid Command\n";
}  // namespace

const CLineCommand<CDebugInterpreter> CDebugInterpreter::s_aCommands[] = {
    {"dx", false, &CDebugInterpreter::Leave},
    {"dB", true, &CDebugInterpreter::ChangeSpeed},
    {"dP?", false, &CDebugInterpreter::PowerState},
};

// It runs at whatever speed the application ran at.
void CDebugInterpreter::Start()
{
    ClearLine();
    m_oki.Start();
}

void CDebugInterpreter::OnLine(const std::string& strLine)
{
    if (strLine == CSettings().m_strDebugLoaderCode)
        m_unit.Answer("\n", [this] { m_unit.Reset(UNIT_RESET_NS, true); });
    else if (!DispatchLine(*this, s_aCommands, strLine) && !m_xflash.OnLine(strLine) && !m_dsp.OnLine(strLine) &&
             !m_oki.OnLine(strLine))
        Refuse(strLine);
}

// With its console handed over, what the interpreter does not take goes to the video board.
void CDebugInterpreter::Refuse(const std::string& strLine)
{
    if (!m_oki.Forward(strLine))
        m_unit.Answer(kInvalidAnswer);
}

// The application takes the UART back and sets it to its own speed.
void CDebugInterpreter::Leave(const std::string& /*strArgument*/)
{
    m_unit.Answer("\n", [this] { m_unit.Run(UP_APPLICATION); });
}

void CDebugInterpreter::ChangeSpeed(const std::string& strArgument)
{
    if (!AcknowledgeSpeedChange(m_unit, strArgument))
        Refuse(strArgument);
}

void CDebugInterpreter::PowerState(const std::string& /*strArgument*/)
{
    char szAnswer[16];
    std::snprintf(szAnswer, sizeof szAnswer, "%x\n", unsigned(m_unit.Power().State(m_unit.Now())));
    m_unit.Answer(szAnswer);
}
