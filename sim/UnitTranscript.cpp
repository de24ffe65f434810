/*
 * Records the bytes going each way on the line, with their times and speeds, and renders them as
 * time-ordered text. Installer bytes that arrive back to back at one speed merge into one entry,
 * tracked by m_nLastWrite; unit replies are entered whole. Text sorts a copy, leaving m_entries in
 * the order they were recorded for InstallerWriteTimesMs.
 */
#include "sim/UnitTranscript.h"

#include <algorithm>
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
    // Only the last installer entry can grow, even when unit replies were recorded after it.
    if (m_nLastWrite < m_entries.size()) {
        CEntry& last = m_entries[m_nLastWrite];
        // Example: a byte starting at 5000500 ns after one that ended at 5000000 joins that entry,
        // while one starting at 5001001 opens a new entry. A change of speed always opens one.
        if (last.m_dwBaud == dwBaud && nStartNs <= last.m_nEndNs + kBackToBackNs) {
            last.m_strBytes += char(byte);
            last.m_nEndNs = nEndNs;
            return;
        }
    }
    m_nLastWrite = m_entries.size();
    m_entries.push_back(CEntry{nStartNs, nEndNs, true, dwBaud, std::string(1, char(byte))});
}

void CUnitTranscript::FromUnit(uint64_t nTimeNs, const std::string& strBytes, DWORD dwBaud)
{
    m_entries.push_back(CEntry{nTimeNs, nTimeNs, false, dwBaud, strBytes});
}

std::string CUnitTranscript::Text() const
{
    // A write is entered at its first byte; the unit may answer before its last one.
    std::vector<CEntry> aEntries = m_entries;
    // Stable, so entries with the same time keep the order in which they were recorded.
    std::stable_sort(aEntries.begin(), aEntries.end(),
                     [](const CEntry& a, const CEntry& b) { return a.m_nTimeNs < b.m_nTimeNs; });
    std::string strText;
    char szHead[64];
    for (const CEntry& entry : aEntries) {
        // Milliseconds with three decimals of microseconds: 12345678 ns prints as 12.345.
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

std::vector<uint64_t> CUnitTranscript::InstallerWriteTimesMs(const std::string& strBytes) const
{
    std::vector<uint64_t> anTimesMs;
    for (const CEntry& entry : m_entries)
        if (entry.m_bToUnit && entry.m_strBytes.compare(0, strBytes.size(), strBytes) == 0)
            anTimesMs.push_back(entry.m_nTimeNs / 1000000);
    // Sorted, because entries are stored in the order they were recorded.
    std::sort(anTimesMs.begin(), anTimesMs.end());
    return anTimesMs;
}

bool CUnitTranscript::WriteTo(const std::string& strPath, std::string* pstrError) const
{
    const std::string strText = Text();
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    if (file && file.write(strText.data(), std::streamsize(strText.size())) && file.flush())
        return true;
    // A null pstrError is allowed; false is still returned.
    if (pstrError != nullptr)
        *pstrError = "transcript " + strPath + ": cannot be written";
    return false;
}
