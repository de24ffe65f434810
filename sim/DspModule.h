#pragma once
// The DSP module behind the unit's controller: one or two DSP cores with their own RAM, the
// flash on the cores' external bus, and the host-port monitor of the cores' boot ROM that
// runs the host commands the controller passes on.
//
// The host port is a full-duplex serial interface: while a command word is shifted in, the
// core shifts its transmit register out, and the controller returns what came out with the
// last word. A read loads the word read in time for the last word, a placeholder; during a
// write the register holds the word received before, so a write clocks back its
// second-to-last word.
//
// A host command is an operation word, bits 23..20 the operation (8 read, c write), 19..16
// a space code (4 + the memory space; 1 a peripheral register of X:$FFxxxx) and 15..0 the
// word count (the register's low address), then the address and the data or placeholder.
#include <array>
#include <cstdint>
#include <vector>

class CUnit;

// What the monitor shifts back for a command it cannot run.
constexpr uint32_t DSP_ERROR_OPERATION = 0xE00001;  // an operation it does not know
constexpr uint32_t DSP_ERROR_FORM = 0xE00002;       // words, count or space do not fit it
constexpr uint32_t DSP_ERROR_ADDRESS = 0xE00003;    // outside every memory of the space

// Memory spaces as the commands number them.
enum EDspSpace : int { DSP_SPACE_P, DSP_SPACE_X, DSP_SPACE_Y, DSP_SPACES };

// The core reads a word and runs it through the checksum table in this time.
constexpr uint64_t DSP_CHECKSUM_NS_PER_WORD = 2000;

class CDspModule {
public:
    explicit CDspModule(CUnit& unit);

    // The module is fitted, has the core, and zone 1's supply is up. A supply that went down
    // since the last command has taken the cores' RAM with it.
    bool Answers(int nCore);
    // Runs a host command, operation word first, on a core that answers; the word it
    // shifts back.
    uint32_t Execute(int nCore, const std::vector<uint32_t>& adwWords);
    // The link checksum of nCount words of a space, 4 little-endian bytes each; false with
    // the error word in *pdwSum when the range leaves the space's memories.
    bool Checksum(int nCore, int nSpace, uint32_t dwAddress, uint32_t dwCount, uint32_t* pdwSum);

private:
    struct CCore {
        std::array<std::vector<uint32_t>, DSP_SPACES> m_aadwRam;
    };
    struct CChip {
        int m_nKind;  // UNIT_HW_DSP_KIND, as the installer numbers module kinds
        int m_nCores;
        uint32_t m_dwId;          // the ID register, X:$FFFFF5
        uint32_t m_dwRomVersion;  // the boot ROM's version word, P:$FF1003
    };
    enum ERegion { DR_RAM, DR_ROM, DR_REGISTERS, DR_FLASH };
    struct CRegion {
        int m_nSpace;
        uint32_t m_dwFirst;
        uint32_t m_dwEnd;
        ERegion m_eRegion;
    };
    struct COperation {
        uint32_t m_dwCode;
        uint32_t (CDspModule::*m_pfnRun)(CCore& core, const std::vector<uint32_t>& adwWords);
    };
    struct CRoutine {
        uint32_t m_dwEntry;
        void (CDspModule::*m_pfnRun)(CCore& core);
    };

    const CChip* Chip() const;
    void PowerUp();
    static const CRegion* Locate(int nSpace, uint32_t dwAddress);
    bool Read(CCore& core, int nSpace, uint32_t dwAddress, uint32_t* pdw) const;
    uint32_t ReadCommand(CCore& core, const std::vector<uint32_t>& adwWords);
    uint32_t WriteCommand(CCore& core, const std::vector<uint32_t>& adwWords);
    void RaiseHostCommand(CCore& core);
    void EraseFlash(CCore& core);
    void ProgramFlash(CCore& core);
    void RunOnFlash(CCore& core, uint32_t dwAddress, const std::vector<uint32_t>& adwWords, uint64_t nDurationNs,
                    uint32_t dwDoneFlag);

    static const CChip s_aChips[];
    static const CRegion s_aRegions[];
    static const COperation s_aOperations[];
    static const CRoutine s_aRoutines[];
    CUnit& m_unit;
    std::array<CCore, 2> m_aCores;
    uint64_t m_nUpAtNs;               // the supply's start the RAM has lived through
    bool m_bRoutineRunning = false;   // the host command interrupt stays masked meanwhile
};
