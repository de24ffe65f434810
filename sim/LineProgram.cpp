#include "sim/LineProgram.h"

#include "sim/Unit.h"
#include "sim/UnitTimings.h"

namespace {
// The firmware's command buffer; the longest command the installer sends, a DSP fill of 13
// words through the debug interpreter (92 bytes and its newline), is inside it.
constexpr size_t kLineBuffer = 128;
constexpr uint64_t kFrameTimeoutNs = 100 * SIM_NS_PER_MS;
}  // namespace

void CLineProgram::ReadBinary(size_t nBytes, std::function<void(const std::string& strData)> handler)
{
    m_nBinaryLeft = nBytes;
    m_strBinary.clear();
    m_binaryHandler = std::move(handler);
    m_nLastByteNs = m_unit.Now();
}

// False when the byte is text after all: no data awaited, or the data came too slowly.
bool CLineProgram::TakeBinary(BYTE byte)
{
    const uint64_t nNow = m_unit.Now();
    if (m_nBinaryLeft == 0 || nNow - m_nLastByteNs > kFrameTimeoutNs) {
        m_nBinaryLeft = 0;
        return false;
    }
    m_nLastByteNs = nNow;
    m_strBinary += char(byte);
    if (--m_nBinaryLeft == 0)
        m_binaryHandler(m_strBinary);
    return true;
}

// Empty lines are the installer's wake newlines: no answer. Zero bytes end C strings in the
// firmware and never reach its buffer; carriage returns are taken as line noise.
void CLineProgram::OnByte(BYTE byte)
{
    if (TakeBinary(byte) || byte == 0 || byte == '\r')
        return;
    if (byte == '\n') {
        EndLine();
        return;
    }
    if (m_strLine.size() < kLineBuffer)
        m_strLine += char(byte);
    else
        m_bOverlong = true;
    if (!m_bOverlong && EndsWithoutNewline(m_strLine))
        EndLine();
}

void CLineProgram::EndLine()
{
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
    m_nBinaryLeft = 0;
}
