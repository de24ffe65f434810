/*
 * Maps the boot loader's block and sector numbers to byte areas of the two flash memories, builds
 * and reads the load table image kept at the start of external flash, and checks entries against
 * flash content with the link checksum. A table entry is 12 bytes of three little-endian words
 * (address, length, checksum), and the list ends at an all-ones word. OkiAddressArea turns a
 * controller address into a flash and offset, and OkiLoadEntryHolds uses it to find the bytes an
 * entry covers.
 */
#include "sim/OkiFlashLayout.h"

#include <algorithm>
#include <cstring>

#include "link/LinkChecksum.h"

namespace {
constexpr size_t kSmallSectors = 8;
constexpr size_t kSmallSectorBytes = 8192;
constexpr size_t kLargeSectorBytes = 65536;
constexpr size_t kEntryBytes = 12;
constexpr uint32_t kTableEnd = 0xFFFFFFFF;
constexpr const char* kBannerStart = "DVB BOOT";
constexpr size_t kMostBannerChars = 64;

void Put32(std::vector<BYTE>& ab, size_t nAt, uint32_t dw)
{
    for (size_t i = 0; i < 4; ++i)
        ab[nAt + i] = BYTE(dw >> (8 * i));
}

uint32_t Get32(const std::vector<BYTE>& ab, size_t nAt)
{
    return uint32_t(ab[nAt]) | uint32_t(ab[nAt + 1]) << 8 | uint32_t(ab[nAt + 2]) << 16 | uint32_t(ab[nAt + 3]) << 24;
}

bool Within(uint32_t dwAddress, uint32_t dwBase, size_t nSize, size_t nLength, size_t* pnOffset)
{
    // The offset is taken before the length is tested against the room left, so no sum can wrap:
    // with base 0xC8000000, size 0x10000, address 0xC800FFF0 and length 0x20, the offset is
    // 0xFFF0, only 0x10 bytes remain, and the area is refused.
    if (dwAddress < dwBase || dwAddress - dwBase > nSize || nLength > nSize - (dwAddress - dwBase))
        return false;
    *pnOffset = dwAddress - dwBase;
    return true;
}
}  // namespace

bool OkiBlockArea(EUnitMemory eFlash, int nBlock, COkiFlashArea* pArea)
{
    if (nBlock < 0)
        return false;
    const size_t n = size_t(nBlock);
    if (eFlash == UM_OKI_INTERNAL_FLASH)
        *pArea = COkiFlashArea{n * OKI_BLOCK_BYTES, OKI_BLOCK_BYTES};
    else if (n < kSmallSectors)
        *pArea = COkiFlashArea{n * kSmallSectorBytes, kSmallSectorBytes};
    else
        *pArea = COkiFlashArea{(n - kSmallSectors + 1) * kLargeSectorBytes, kLargeSectorBytes};
    // An area reaching past the flash's size in g_aUnitMemoryInfo makes the number invalid even
    // though pArea is already filled.
    return pArea->m_nOffset + pArea->m_nBytes <= g_aUnitMemoryInfo[eFlash].m_nSize;
}

COkiLoadEntry OkiLoadEntry(uint32_t dwAddress, const BYTE* pData, size_t nLength)
{
    BuildLinkChecksumTable();
    return COkiLoadEntry{dwAddress, uint32_t(nLength), LinkChecksum(pData, nLength)};
}

std::vector<BYTE> OkiLoadTable(const std::vector<COkiLoadEntry>& aEntries)
{
    std::vector<BYTE> abTable(OKI_TABLE_BYTES, 0xFF);
    size_t nAt = 0;
    for (const COkiLoadEntry& entry : aEntries) {
        Put32(abTable, nAt, entry.m_dwAddress);
        Put32(abTable, nAt + 4, entry.m_dwLength);
        Put32(abTable, nAt + 8, entry.m_dwChecksum);
        nAt += kEntryBytes;
    }
    Put32(abTable, nAt, kTableEnd);
    return abTable;
}

std::vector<COkiLoadEntry> ReadOkiLoadTable(const CUnitMemories& memories)
{
    const std::vector<BYTE>& abFlash = memories.Bytes(UM_OKI_EXTERNAL_FLASH);
    std::vector<COkiLoadEntry> aEntries;
    // Reading stops at the terminator or once no whole entry fits in 8192 bytes, so at most 682
    // entries are returned (682 * 12 = 8184).
    for (size_t nAt = 0; nAt + kEntryBytes <= OKI_TABLE_BYTES && Get32(abFlash, nAt) != kTableEnd; nAt += kEntryBytes)
        aEntries.push_back(COkiLoadEntry{Get32(abFlash, nAt), Get32(abFlash, nAt + 4), Get32(abFlash, nAt + 8)});
    return aEntries;
}

bool OkiAddressArea(const CUnitMemories& memories, uint32_t dwAddress, size_t nLength, EUnitMemory* peFlash,
                    size_t* pnOffset)
{
    // The internal flash is tried first.
    for (EUnitMemory eFlash : {UM_OKI_INTERNAL_FLASH, UM_OKI_EXTERNAL_FLASH}) {
        const uint32_t dwBase = eFlash == UM_OKI_INTERNAL_FLASH ? OKI_INTERNAL_BASE : OKI_EXTERNAL_BASE;
        if (Within(dwAddress, dwBase, memories.Bytes(eFlash).size(), nLength, pnOffset)) {
            *peFlash = eFlash;
            return true;
        }
    }
    return false;
}

bool OkiLoadEntryHolds(const CUnitMemories& memories, const COkiLoadEntry& entry)
{
    EUnitMemory eFlash = UM_COUNT;
    size_t nOffset = 0;
    // A zero-length entry never holds.
    if (entry.m_dwLength == 0 || !OkiAddressArea(memories, entry.m_dwAddress, entry.m_dwLength, &eFlash, &nOffset))
        return false;
    BuildLinkChecksumTable();
    return LinkChecksum(memories.Bytes(eFlash).data() + nOffset, entry.m_dwLength) == entry.m_dwChecksum;
}

std::string OkiBannerIn(const BYTE* pCode, size_t nLength)
{
    const BYTE* pEnd = pCode + nLength;
    // When the text is absent, std::search returns pEnd and the loop adds nothing.
    const BYTE* pFound = std::search(pCode, pEnd, kBannerStart, kBannerStart + std::strlen(kBannerStart));
    std::string strBanner;
    // Copying ends at the first byte outside printable ASCII or after 64 characters.
    for (const BYTE* p = pFound; p < pEnd && *p >= 0x20 && *p < 0x7F && strBanner.size() < kMostBannerChars; ++p)
        strBanner += char(*p);
    return strBanner;
}
