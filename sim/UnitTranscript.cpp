#include "sim/UnitTranscript.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>

namespace {
// The line's transmitter rounds each byte's end on its own; a frame starting within this of
// the last one's end still follows it back to back.
constexpr uint64_t kBackToBackNs = 1000;
}  // namespace

void CUnitTranscript::FromInstaller(uint64_t nStartNs, uint64_t nEndNs, BYTE byte, DWORD dwBaud)
{
    if (!m_entries.empty()) {
        CEntry& last = m_entries.back();
        if (last.m_bToUnit && last.m_dwBaud == dwBaud && nStartNs <= last.m_nEndNs + kBackToBackNs) {
            last.m_strBytes += char(byte);
            last.m_nEndNs = nEndNs;
            return;
        }
    }
    m_entries.push_back(CEntry{nStartNs, nEndNs, true, dwBaud, std::string(1, char(byte))});
}

void CUnitTranscript::FromUnit(uint64_t nTimeNs, const std::string& strBytes, DWORD dwBaud)
{
    m_entries.push_back(CEntry{nTimeNs, nTimeNs, false, dwBaud, strBytes});
}

std::string CUnitTranscript::Text() const
{
    std::string strText;
    char szHead[64];
    for (const CEntry& entry : m_entries) {
        std::snprintf(szHead, sizeof szHead, "%" PRIu64 ".%03" PRIu64 " %c %" PRIu32 " ", entry.m_nTimeNs / 1000000,
                      entry.m_nTimeNs / 1000 % 1000, entry.m_bToUnit ? '>' : '<', entry.m_dwBaud);
        strText += szHead;
        for (char c : entry.m_strBytes) {
            static const char acHex[] = "0123456789abcdef";
            strText += acHex[BYTE(c) >> 4];
            strText += acHex[BYTE(c) & 0x0F];
        }
        strText += '\n';
    }
    return strText;
}

bool CUnitTranscript::WriteTo(const std::string& strPath, std::string* pstrError) const
{
    const std::string strText = Text();
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    if (file && file.write(strText.data(), std::streamsize(strText.size())) && file.flush())
        return true;
    if (pstrError != nullptr)
        *pstrError = "transcript " + strPath + ": cannot be written";
    return false;
}
