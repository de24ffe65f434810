#pragma once
// What crossed the line, one line per installer write or unit reply burst:
// "<time ms, 3 decimals> <'>' installer to unit | '<' unit to installer> <baud> <hex bytes>".
// Installer bytes that arrive back to back at one speed are one write, shown as written at the
// installer's speed; a unit burst is shown as the unit sent it, at its own speed, whatever a
// port listening at another speed makes of it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

class CUnitTranscript {
public:
    // A byte from the installer whose frame ran from nStartNs to nEndNs.
    void FromInstaller(uint64_t nStartNs, uint64_t nEndNs, BYTE byte, DWORD dwBaud);
    void FromUnit(uint64_t nTimeNs, const std::string& strBytes, DWORD dwBaud);

    std::string Text() const;
    // When each installer write that begins with these bytes began, in whole milliseconds,
    // earliest first.
    std::vector<uint64_t> InstallerWriteTimesMs(const std::string& strBytes) const;
    bool WriteTo(const std::string& strPath, std::string* pstrError) const;

private:
    struct CEntry {
        uint64_t m_nTimeNs;
        uint64_t m_nEndNs;
        bool m_bToUnit;
        DWORD m_dwBaud;
        std::string m_strBytes;
    };
    std::vector<CEntry> m_entries;
    size_t m_nLastWrite = SIZE_MAX;  // the installer write bytes may still join
};
