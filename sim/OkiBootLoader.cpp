#include "sim/OkiBootLoader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "sim/OkiBoardContents.h"
#include "sim/OkiController.h"
#include "sim/OkiFlashLayout.h"
#include "sim/Unit.h"

namespace {
constexpr const char* kRefusal = "!\n";
constexpr BYTE kUnmappedRegister = 0xFF;

// Video processor registers the board's variants differ in: the chip identity, its mirror
// that only the first GF9452v revision has, and the option word of the v4 revision.
struct CChipRegister {
    int m_nVariant;
    uint16_t m_wAddress;
    BYTE m_bValue;
};
constexpr CChipRegister g_aChipRegisters[] = {
    {22, 0x90ff, 0xc1}, {22, 0x92ff, 0xc1}, {22, 0xb2ea, 0x00}, {22, 0xb2eb, 0x00},
    {23, 0x90ff, 0xc2}, {23, 0x92ff, 0xc2}, {23, 0xb2ea, 0x51}, {23, 0xb2eb, 0x07},
    {24, 0x90ff, 0xc2}, {24, 0x92ff, 0x00}, {24, 0xb2ea, 0x40}, {24, 0xb2eb, 0x12},
};

bool IsHex(const std::string& str)
{
    return !str.empty() && str.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// The table's entry for the new boot loader's sector, and every entry holding what it says.
bool TableVouchesForNewLoader(const CUnitMemories& memories, COkiLoadEntry* pLoader)
{
    COkiFlashArea sector{};
    OkiBlockArea(UM_OKI_EXTERNAL_FLASH, OKI_NEW_LOADER_SECTOR, &sector);
    const uint32_t dwAddress = uint32_t(OKI_EXTERNAL_BASE + sector.m_nOffset);
    const std::vector<COkiLoadEntry> aEntries = ReadOkiLoadTable(memories);
    auto it = std::find_if(aEntries.begin(), aEntries.end(),
                           [dwAddress](const COkiLoadEntry& entry) { return entry.m_dwAddress == dwAddress; });
    if (it == aEntries.end())
        return false;
    *pLoader = *it;
    return std::all_of(aEntries.begin(), aEntries.end(),
                       [&memories](const COkiLoadEntry& entry) { return OkiLoadEntryHolds(memories, entry); });
}
}  // namespace

const CLineCommand<COkiBootLoader> COkiBootLoader::s_aCommands[] = {
    {"V", false, &COkiBootLoader::Banner},
    {"B", false, &COkiBootLoader::StartNewLoader},
    {"h", true, &COkiBootLoader::ReadRegister},
    {"l", true, &COkiBootLoader::Light},
};

bool COkiBootLoader::OnCommand(const std::string& strCommand)
{
    return DispatchLine(*this, s_aCommands, strCommand);
}

void COkiBootLoader::Banner(const std::string& /*strArgument*/)
{
    const bool bNew = m_controller.Stage() == OKI_NEW_LOADER;
    m_controller.Reply((bNew ? m_strNewBanner : OkiInternalBanner(m_controller.Unit().Memories())) + "\n");
}

// Refused with the prompt, the running loader staying, when the table does not vouch for it.
void COkiBootLoader::StartNewLoader(const std::string& /*strArgument*/)
{
    const CUnitMemories& memories = m_controller.Unit().Memories();
    COkiLoadEntry loader{};
    if (!TableVouchesForNewLoader(memories, &loader)) {
        m_controller.Reply(kRefusal);
        return;
    }
    const std::vector<BYTE>& abFlash = memories.Bytes(UM_OKI_EXTERNAL_FLASH);
    m_strNewBanner = OkiBannerIn(abFlash.data() + (loader.m_dwAddress - OKI_EXTERNAL_BASE), loader.m_dwLength);
    m_controller.StartNewLoader();
}

// "hAAAA": two hex digits; an address the chip does not decode reads as 0xff.
void COkiBootLoader::ReadRegister(const std::string& strArgument)
{
    if (strArgument.size() != 4 || !IsHex(strArgument)) {
        m_controller.Reply(kRefusal);
        return;
    }
    const uint16_t wAddress = uint16_t(std::strtoul(strArgument.c_str(), nullptr, 16));
    const int nVariant = m_controller.Unit().Memories().At(UM_HARDWARE, UNIT_HW_VIDEO_VARIANT);
    auto it = std::find_if(std::begin(g_aChipRegisters), std::end(g_aChipRegisters), [&](const CChipRegister& reg) {
        return reg.m_nVariant == nVariant && reg.m_wAddress == wAddress;
    });
    char szAnswer[16];
    std::snprintf(szAnswer, sizeof szAnswer, "%02x\n",
                  unsigned(it == std::end(g_aChipRegisters) ? kUnmappedRegister : it->m_bValue));
    m_controller.Reply(szAnswer);
}

// "l0" while the installer works on the board, "l1" after; only the front panel shows it.
void COkiBootLoader::Light(const std::string& strArgument)
{
    m_controller.Reply(strArgument == "0" || strArgument == "1" ? "\n" : kRefusal);
}
