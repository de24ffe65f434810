#include "sim/LineProgram.h"

#include "sim/UnitTimings.h"

namespace {
// The firmware's command buffer; the longest command the installer sends is well inside it.
constexpr size_t kLineBuffer = 80;
}  // namespace

// Empty lines are the installer's wake newlines: no answer. Zero bytes end C strings in the
// firmware and never reach its buffer; carriage returns are taken as line noise.
void CLineProgram::OnByte(BYTE byte)
{
    if (byte == 0 || byte == '\r')
        return;
    if (byte != '\n') {
        if (m_strLine.size() < kLineBuffer)
            m_strLine += char(byte);
        else
            m_bOverlong = true;
        return;
    }
    const std::string strLine = std::move(m_strLine);
    const bool bOverlong = m_bOverlong;
    ClearLine();
    if (bOverlong)
        Refuse(std::string());
    else if (!strLine.empty())
        OnLine(strLine);
}

uint64_t CLineProgram::ReactionNs() const
{
    return UNIT_FIRMWARE_REACTION_NS;
}

void CLineProgram::ClearLine()
{
    m_strLine.clear();
    m_bOverlong = false;
}
