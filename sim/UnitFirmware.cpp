/*
 * Derives the motherboard's program state from memory bytes. The identity text after the vector
 * table gives the flash program and its kind. The EEPROM boot markers decide whether a reset
 * starts that program or the ISP loader. The hardware record gives the model, the loader version
 * and the banner.
 */
#include "sim/UnitFirmware.h"

#include <algorithm>

namespace {
constexpr uint16_t kAvrJmp = 0x940C;
// The firmware keeps its identity texts right after its 57 two-word interrupt vectors.
constexpr size_t kIdentityOffset = 57 * 4;
constexpr size_t kMostIdentityChars = 64;

struct CLoaderBanner {
    int m_nModel;
    const char* m_pszBanner;
};
// The loader is factory code, one per motherboard; a board it does not know reports the
// family's generic banner.
constexpr CLoaderBanner g_aLoaderBanners[] = {
    {10, "ZIDURUZER T2 ISP"},
    {11, "ZIDURUZER T2v2 ISP"},
    {12, "ZIDURUZER T2v3 ISP"},
};
constexpr const char* kGenericLoaderBanner = "VOV ISP";

bool IsPrintable(BYTE b)
{
    return b >= 0x20 && b < 0x7F;
}

// Flash words 0x1F000 and up hold the boot section on the boards with the larger loader.
size_t ApplicationAreaBytes(int nModel)
{
    // Models 8 and 12 give 0x3E000 bytes; all others give 0x40000, the whole 256 KiB flash.
    return (nModel == 8 || nModel == 12 ? 0x1F000 : 0x20000) * 2;
}
}  // namespace

std::string FlashProgramText(const CUnitMemories& memories)
{
    const std::vector<BYTE>& abFlash = memories.Bytes(UM_ATMEGA_FLASH);
    // The first word, low byte first, must equal kAvrJmp; an erased flash reads 0xFFFF and so
    // yields an empty text.
    if (uint16_t(abFlash[0] | abFlash[1] << 8) != kAvrJmp)
        return std::string();
    std::string strText;
    // The text runs from byte 228 up to its NUL, capped at 64 characters; any unprintable byte
    // before that means no program.
    for (size_t i = kIdentityOffset; i < kIdentityOffset + kMostIdentityChars && abFlash[i] != 0; ++i) {
        if (!IsPrintable(abFlash[i]))
            return std::string();
        strText += char(abFlash[i]);
    }
    return strText;
}

EUnitProgram FlashProgramKind(const CUnitMemories& memories)
{
    const std::string strText = FlashProgramText(memories);
    if (strText.empty())
        return UP_NONE;
    // An identity naming an EEPROM or FLASH programmer selects the programmer; any other text
    // means the application.
    const bool bProgrammer = strText.find(" EEPROM Prog") != std::string::npos ||
                             strText.find(" FLASH Prog") != std::string::npos;
    return bProgrammer ? UP_EE_PROGRAMMER : UP_APPLICATION;
}

bool BootMarkersSet(const CUnitMemories& memories)
{
    return memories.At(UM_ATMEGA_EEPROM, UNIT_EE_BOOT_MARKER_0) == UNIT_BOOT_MARKER &&
           memories.At(UM_ATMEGA_EEPROM, UNIT_EE_BOOT_MARKER_1) == UNIT_BOOT_MARKER;
}

EUnitProgram ProgramAfterReset(const CUnitMemories& memories)
{
    const EUnitProgram eKind = FlashProgramKind(memories);
    // The flash must hold a program and both markers must equal UNIT_BOOT_MARKER; otherwise the
    // loader runs.
    return eKind != UP_NONE && BootMarkersSet(memories) ? eKind : UP_ISP_LOADER;
}

int UnitModel(const CUnitMemories& memories)
{
    return memories.At(UM_HARDWARE, UNIT_HW_MODEL);
}

int LoaderVersion(const CUnitMemories& memories)
{
    return memories.At(UM_HARDWARE, UNIT_HW_LOADER_VERSION) * 10;
}

std::string LoaderBanner(const CUnitMemories& memories)
{
    const int nModel = UnitModel(memories);
    auto it = std::find_if(std::begin(g_aLoaderBanners), std::end(g_aLoaderBanners),
                           [nModel](const CLoaderBanner& row) { return row.m_nModel == nModel; });
    std::string strBanner = it == std::end(g_aLoaderBanners) ? kGenericLoaderBanner : it->m_pszBanner;
    if (memories.At(UM_HARDWARE, UNIT_HW_MAINS_240V) != 0)
        strBanner += " 240V";
    return strBanner;
}

uint16_t FlashCodeChecksum(const CUnitMemories& memories)
{
    const std::vector<BYTE>& abFlash = memories.Bytes(UM_ATMEGA_FLASH);
    const size_t nBytes = std::min(abFlash.size(), ApplicationAreaBytes(UnitModel(memories)));
    uint32_t dwSum = 0;
    for (size_t i = 0; i < nBytes; ++i)
        dwSum += abFlash[i];
    // The sum is cut to 16 bits: an erased 0x40000-byte area reports 0, and an erased 0x3E000-byte
    // one reports 0x2000.
    return uint16_t(dwSum);
}
