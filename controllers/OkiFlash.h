#pragma once
// The OKI controller's flash as ProgramOKIFlash writes it: its three areas, where an
// application image starts, the protection states the boot loader reports and the load
// table in external sector 0.
#include <cstdint>
#include <string>
#include <vector>

#include "installation/ProgressSink.h"
#include "link/SerialPort.h"
#include "processors/ImageCatalogue.h"

// Internal flash blocks; the boot loader owns blocks 0..11, block 12 is the boot stub's.
constexpr int OKI_FLASH_BLOCK_BYTES = 2048;
constexpr int OKI_HALF_WORDS_PER_BLOCK = OKI_FLASH_BLOCK_BYTES / 2;
constexpr int OKI_STUB_AREA_BLOCK = 12;
constexpr int OKI_LOADER_SECTOR = 38;
constexpr int OKI_LOADER_SECTOR_BYTES = 65536;
constexpr int OKI_LOAD_TABLE_SECTOR = 0;
constexpr int OKI_LOAD_TABLE_BYTES = 8192;
constexpr int OKI_MOST_FRAME_DATA = 65536;
// Addresses in the controller's map, as the load table names the areas.
constexpr uint32_t OKI_INTERNAL_FLASH_ADDRESS = 0xC8000000;
constexpr uint32_t OKI_STUB_AREA_ADDRESS = OKI_INTERNAL_FLASH_ADDRESS + OKI_STUB_AREA_BLOCK * OKI_FLASH_BLOCK_BYTES;
constexpr uint32_t OKI_LOADER_AREA_ADDRESS = 0xCC1F0000;
// The one target whose call also writes the load table.
constexpr int OKI_TARGET_LOADER_WITH_TABLE = 14;

enum EOkiArea { OKI_AREA_NEW_LOADER, OKI_AREA_BOOT_STUB, OKI_AREA_APPLICATION };

struct COkiAreaInfo {
    EOkiArea m_eArea;
    int m_nFirstTarget;
    int m_nLastTarget;
    int m_nBlock;  // the block or sector written; the application's come from its image
    int m_nBytes;  // its size; 0 for the application
    int m_bExternal;
    bool m_bReadsProtection;  // the external flash has none
    const char* m_pszChecksumError;
    const char* m_pszFailed;
    const char* m_pszProgrammed;
};
constexpr int OKI_AREA_COUNT = 3;
extern const COkiAreaInfo g_aOkiAreas[OKI_AREA_COUNT];
// Null for a target that names no area.
const COkiAreaInfo* FindOkiArea(int nTarget);

// Programs the area from the image, leaving the failure's message in status; the progress
// bar is shown and left to the caller to hide.
int ProgramOkiArea(CSerialPort& port, const COkiAreaInfo& area, int nTarget, const CCatalogueImage& image,
                   std::string* status, CProgCtrl* pProgress);

// The blocks of an application image that are written: from its first block with code (never
// below the boot stub's block, nor on it when the board takes a new boot loader) to the block
// of its last half-word in use. m_nCount is 0 when there is nothing to write.
struct COkiBlockRange {
    int m_nFirst;
    int m_nCount;
};
COkiBlockRange OkiApplicationBlocks(const BYTE* pImage, int nLength, bool bNeedsNewLoader);

// What a protection state ("P") asks of the installer, tried in order, first match.
enum class EProtectStep { Accept, Refuse, Lift };
struct COkiProtectRule {
    int m_nMask;
    int m_nValue;
    EProtectStep m_eStep;
};
constexpr int OKI_PROTECT_RULE_COUNT = 4;
extern const COkiProtectRule g_aOkiProtectRules[OKI_PROTECT_RULE_COUNT];
EProtectStep OkiProtectStep(int nState);

// The boot stub and new boot loader targets of a board, by its video processor.
struct COkiLoaderTargets {
    uint16_t m_wFlag;  // 0: any board without the flags above it
    int m_nStubTarget;
    int m_nLoaderTarget;
};
COkiLoaderTargets OkiLoaderTargets(uint16_t wHardwareFlags);

// Sector 0's image: entries of address, length and link checksum, then 0xFF (whose first
// word is the terminator).
class COkiLoadTable {
public:
    COkiLoadTable();
    void Add(uint32_t dwAddress, const BYTE* pData, int nLength);
    // The boot stub's and the new boot loader's entries, for these images.
    void AddLoaderEntries(const COkiLoaderTargets& targets);
    const std::vector<BYTE>& Bytes() const { return m_abTable; }

private:
    std::vector<BYTE> m_abTable;
    int m_nEntries = 0;
};
// Written as external sector 0; the message on failure.
int WriteOkiLoadTable(CSerialPort& port, const COkiLoadTable& table, std::string* status);


