#pragma once
// The unit's non-volatile memories as bytes, one section each. What runs on the unit and
// what it reports follows from these bytes alone; a state file keeps them between runs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

// Section ids are stored in state files: new memories are added at the end, never renumbered.
enum EUnitMemory : int {
    UM_ATMEGA_FLASH,   // motherboard microcontroller program flash
    UM_ATMEGA_EEPROM,  // its EEPROM: boot markers, hardware flags, serial number record
    UM_ATMEGA_FUSES,   // its fuse registers (UNIT_FUSE_...)
    UM_XFLASH,         // motherboard external flash
    UM_HARDWARE,       // what is fitted (UNIT_HW_...); set at the factory, never programmed
    UM_DSP_FLASH,      // DSP module flash, three bytes a DSP word (sim/DspFlash.h)
    UM_OKI_INTERNAL_FLASH,  // the video board's OKI controller: its own flash, 2048-byte blocks
    UM_OKI_EXTERNAL_FLASH,  // the flash beside it (load table, new boot loader)
    UM_CPLD_CONFIG,    // the video board's CPLD configuration, row after row (sim/CpldConfig.h)
    UM_VIDEO_FLASH,         // the video processor's unified UC and OSD flash
    UM_COUNT
};

struct CUnitMemoryInfo {
    EUnitMemory m_eMemory;
    const char* m_pszName;  // as the oracle and the state file's messages say it
    size_t m_nSize;
    BYTE m_bErased;
};
extern const CUnitMemoryInfo g_aUnitMemoryInfo[UM_COUNT];

// Fuse register offsets; the loader reads 'G', 'F', 'J' and, on old loaders, one fuse byte.
enum EUnitFuse : int { UNIT_FUSE_EXTENDED, UNIT_FUSE_HIGH, UNIT_FUSE_LOW, UNIT_FUSE_OLD };

// Offsets of the hardware record.
enum EUnitHardware : int {
    UNIT_HW_MODEL,           // model code as the installer numbers them (11 Ziduruzer T2v)
    UNIT_HW_LOADER_VERSION,  // ISP loader version / 10: 31 answers "31" to "V"
    UNIT_HW_VIDEO_VARIANT,   // 22, 23 or 24
    UNIT_HW_DSP_KIND,        // DSP module kind as the installer numbers them
    UNIT_HW_MAINS_240V,      // 1 on a 240 V unit
    UNIT_HW_XFLASH_CHIP,     // the external flash fitted (XFLASH_CHIP_...)
};

// External flash chips the motherboard has been built with.
enum EXFlashChip : int {
    XFLASH_CHIP_SST_512K,  // 128 sectors of 4 KiB
    XFLASH_CHIP_AMD_512K,  // 8 sectors of 64 KiB
    XFLASH_CHIP_SST_256K,  // an early board's smaller part
};

// Motherboard microcontroller EEPROM addresses the firmware and the installer share.
constexpr size_t UNIT_EE_BOOT_MARKER_0 = 0;
constexpr size_t UNIT_EE_BOOT_MARKER_1 = 1;
constexpr size_t UNIT_EE_HARDWARE_FLAGS = 2;
constexpr size_t UNIT_EE_SERIAL_NUMBER = 0x40;
constexpr BYTE UNIT_BOOT_MARKER = 0x76;

class CUnitMemories {
public:
    CUnitMemories();  // every memory erased

    std::vector<BYTE>& Bytes(EUnitMemory eMemory) { return m_aabMemory[eMemory]; }
    const std::vector<BYTE>& Bytes(EUnitMemory eMemory) const { return m_aabMemory[eMemory]; }
    BYTE At(EUnitMemory eMemory, size_t nOffset) const { return m_aabMemory[eMemory].at(nOffset); }
    void Put(EUnitMemory eMemory, size_t nOffset, const BYTE* pData, size_t nLength);
    void Erase(EUnitMemory eMemory);

    // The state file: a header with the format version, then each memory as a section with
    // its id, length and link checksum. Both return false with a message in *pstrError.
    bool Save(const std::string& strPath, std::string* pstrError) const;
    bool Load(const std::string& strPath, std::string* pstrError);

    bool operator==(const CUnitMemories& other) const { return m_aabMemory == other.m_aabMemory; }

private:
    std::vector<std::vector<BYTE>> m_aabMemory;
};
