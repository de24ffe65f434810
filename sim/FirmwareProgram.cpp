#include "sim/FirmwareProgram.h"

#include <cstdio>

#include "platform/Settings.h"
#include "sim/Unit.h"
#include "sim/UnitSpeedCodes.h"
#include "sim/UnitTimings.h"

namespace {
// What the firmware says to a line it does not take; nothing the installer looks for.
constexpr const char* kUnknownAnswer = "Unknown command\n";
// The speed the firmware's UART is set to when it starts; a speed set by "SSB" holds until
// the next start.
constexpr DWORD kFirmwareBaud = 19200;
}  // namespace

const CLineCommand<CFirmwareProgram> CFirmwareProgram::s_aCommands[] = {
    {"?", false, &CFirmwareProgram::Identify},
    {"Z", false, &CFirmwareProgram::EnterLoader},
    {"SSB", true, &CFirmwareProgram::ChangeSpeed},
    {"CS", false, &CFirmwareProgram::CodeChecksum},
    {"@0", false, &CFirmwareProgram::Nothing},
};

void CFirmwareProgram::Start()
{
    ClearLine();
    m_bLoaderAccess = false;
    m_unit.SetSpeed(kFirmwareBaud);
}

// The access code arms "Z" for the one line that follows it.
void CFirmwareProgram::OnLine(const std::string& strLine)
{
    const bool bArmed = m_bLoaderAccess;
    m_bLoaderAccess = false;
    if (strLine == CSettings().m_strLoaderAccessCode) {
        LoaderAccess(std::string());
        return;
    }
    m_bLoaderAccess = bArmed && strLine == "Z";
    if (!OnOwnLine(strLine) && !DispatchLine(*this, s_aCommands, strLine))
        Refuse(strLine);
}

void CFirmwareProgram::Acknowledge() const
{
    m_unit.Answer("\n");
}

void CFirmwareProgram::Refuse(const std::string& /*strLine*/)
{
    m_unit.Answer(kUnknownAnswer);
}

void CFirmwareProgram::Identify(const std::string& /*strArgument*/)
{
    m_unit.Answer(FlashProgramText(m_unit.Memories()) + "\n");
}

void CFirmwareProgram::LoaderAccess(const std::string& /*strArgument*/)
{
    m_bLoaderAccess = true;
    Acknowledge();
}

void CFirmwareProgram::EnterLoader(const std::string& strArgument)
{
    if (!m_bLoaderAccess) {
        Refuse(strArgument);
        return;
    }
    m_bLoaderAccess = false;
    m_unit.Answer("\n", [this] { m_unit.Reset(UNIT_RESET_NS, true); });
}

void CFirmwareProgram::ChangeSpeed(const std::string& strArgument)
{
    if (!AcknowledgeSpeedChange(m_unit, strArgument))
        Refuse(strArgument);
}

void CFirmwareProgram::CodeChecksum(const std::string& /*strArgument*/)
{
    char szAnswer[32];
    std::snprintf(szAnswer, sizeof szAnswer, "Checksum: %04x\n", unsigned(FlashCodeChecksum(m_unit.Memories())));
    m_unit.Answer(szAnswer);
}

void CFirmwareProgram::Nothing(const std::string& /*strArgument*/)
{
    Acknowledge();
}
