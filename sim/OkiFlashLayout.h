#pragma once
// The video board's OKI controller flashes as its boot loader numbers them, and the load
// table in external sector 0 that lists what the boot chain loads and checks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/UnitMemories.h"

// Internal flash: blocks of 2048 bytes; 0..11 the internal boot loader, 12 the boot stub.
constexpr size_t OKI_BLOCK_BYTES = 2048;
constexpr int OKI_INTERNAL_LOADER_BLOCKS = 12;
constexpr int OKI_STUB_BLOCK = 12;
// External flash: sectors 0..7 of 8 KiB, then 64 KiB sectors up to 38 at 0x1F0000.
constexpr int OKI_TABLE_SECTOR = 0;
constexpr int OKI_NEW_LOADER_SECTOR = 38;
constexpr size_t OKI_TABLE_BYTES = 8192;
// Where the flashes lie in the controller's address space, as the load table names them.
constexpr uint32_t OKI_INTERNAL_BASE = 0xC8000000;
constexpr uint32_t OKI_EXTERNAL_BASE = 0xCC000000;

struct COkiFlashArea {
    size_t m_nOffset;
    size_t m_nBytes;
};

// False when that flash has no such block or sector.
bool OkiBlockArea(EUnitMemory eFlash, int nBlock, COkiFlashArea* pArea);

struct COkiLoadEntry {
    uint32_t m_dwAddress;
    uint32_t m_dwLength;
    uint32_t m_dwChecksum;  // link checksum of the area's content
};

// An entry for the bytes that go to dwAddress.
COkiLoadEntry OkiLoadEntry(uint32_t dwAddress, const BYTE* pData, size_t nLength);
// The sector image: the entries, the terminator word, 0xFF to 8192 bytes.
std::vector<BYTE> OkiLoadTable(const std::vector<COkiLoadEntry>& aEntries);
// The entries of the table in external sector 0, up to its terminator.
std::vector<COkiLoadEntry> ReadOkiLoadTable(const CUnitMemories& memories);
// The flash the address lies in, and where; false for an area outside both.
bool OkiAddressArea(const CUnitMemories& memories, uint32_t dwAddress, size_t nLength, EUnitMemory* peFlash,
                    size_t* pnOffset);
// The area the entry names holds what the entry's checksum says.
bool OkiLoadEntryHolds(const CUnitMemories& memories, const COkiLoadEntry& entry);

// The "DVB BOOT ..." text inside a loader's code, empty when there is none.
std::string OkiBannerIn(const BYTE* pCode, size_t nLength);
