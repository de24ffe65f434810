// The load table in external flash sector 0: what the boot chain loads and checks.
#include <algorithm>
#include <iterator>

#include "controllers/OkiFlash.h"
#include "link/HardwareFlags.h"

namespace {
constexpr int kEntryBytes = 12;
const char kTableFailedText[] = "Failed to program OKI external FLASH load table";

// First match wins: a board with several video processor flags takes the newest one's images.
const COkiLoaderTargets g_aOkiLoaderTargets[] = {
    {HWF_GF9452V, 18, 14},
    {HWF_GF9452, 17, 13},
    {HWF_GF9351, 16, 12},
    {0, 15, 11},
};
}  // namespace

COkiLoaderTargets OkiLoaderTargets(uint16_t wHardwareFlags)
{
    return *std::find_if(std::begin(g_aOkiLoaderTargets), std::end(g_aOkiLoaderTargets),
                         [wHardwareFlags](const COkiLoaderTargets& targets) {
                             return targets.m_wFlag == 0 || (wHardwareFlags & targets.m_wFlag) != 0;
                         });
}

COkiLoadTable::COkiLoadTable() : m_abTable(OKI_LOAD_TABLE_BYTES, 0xFF)
{
}

void COkiLoadTable::Add(uint32_t dwAddress, const BYTE* pData, int nLength)
{
    BYTE* pEntry = m_abTable.data() + m_nEntries * kEntryBytes;
    CSerialPort::PutU32LE(pEntry, dwAddress);
    CSerialPort::PutU32LE(pEntry + 4, uint32_t(nLength));
    CSerialPort::PutU32LE(pEntry + 8, CSerialPort::LinkChecksum(pData, nLength));
    ++m_nEntries;
}

// A target whose image this build does not carry is described by its placeholder, which
// no boot chain accepts; such a board never gets this far, its own call having failed.
void COkiLoadTable::AddLoaderEntries(const COkiLoaderTargets& targets)
{
    for (const auto& [dwAddress, nTarget] :
         {std::pair{OKI_STUB_AREA_ADDRESS, targets.m_nStubTarget}, std::pair{OKI_LOADER_AREA_ADDRESS, targets.m_nLoaderTarget}}) {
        const CCatalogueImage image = *OkiImage(nTarget);
        Add(dwAddress, image.m_pData, image.m_nLength);
    }
}

int WriteOkiLoadTable(CSerialPort& port, const COkiLoadTable& table, std::string* status)
{
    if (port.ProgramOKIFlashBlock(OKI_LOAD_TABLE_SECTOR, OKI_LOAD_TABLE_BYTES, table.Bytes().data(), 1))
        return 1;
    *status = kTableFailedText;
    return 0;
}
