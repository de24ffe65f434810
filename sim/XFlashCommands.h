#pragma once
// The motherboard external flash commands ("de...") that the debug interpreter and the EEPROM
// programmer share: chip identity, hold of the firmware's own use, page and range checksums,
// sector erase and page writes. The flash is NOR: a write can only clear bits.
#include <string>

#include "sim/LineProgram.h"

class CUnit;

class CXFlashCommands {
public:
    CXFlashCommands(CUnit& unit, CLineProgram& program) : m_unit(unit), m_program(program) {}
    // False when the line is none of these commands.
    bool OnLine(const std::string& strLine);

private:
    struct CChip {
        const char* m_pszIdentity;
        size_t m_nSectorBytes;
        uint64_t m_nSectorEraseNs;
    };
    const CChip& Chip() const;
    void Identify(const std::string& strArgument);
    void Hold(const std::string& strArgument);
    void PageChecksum(const std::string& strArgument);
    void RangeChecksum(const std::string& strArgument);
    void EraseSector(const std::string& strArgument);
    void WritePage(const std::string& strArgument);
    void WritePageFrame(const std::string& strFrame);
    void AnswerChecksum(size_t nOffset, size_t nLength, uint64_t nDelayNs);

    static const CLineCommand<CXFlashCommands> s_aCommands[];
    static const CChip s_aChips[];
    CUnit& m_unit;
    CLineProgram& m_program;
};
