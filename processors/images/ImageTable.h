#pragma once
// The images one release consists of. The generator makes them, the build embeds them and
// the catalogue selects them, all by this one list, so a length is written down once.
#include <cstdint>

enum EImage : int {
    IMG_MB_APP_A,
    IMG_MB_APP_B,
    IMG_MB_EE_LOADER_A,
    IMG_MB_EE_LOADER_B,
    IMG_OKI_APP_22,
    IMG_OKI_APP_23,
    IMG_OKI_APP_24,
    IMG_OKI_STUB_22,
    IMG_OKI_STUB_23_24,
    IMG_OKI_BOOT_22,
    IMG_OKI_BOOT_23_24,
    IMG_OKI_PLACEHOLDER,
    IMG_VIDEO_UNIFIED,
    IMG_VIDEO_RAM_CODE,
    IMG_CPLD_VERIFY,
    IMG_CPLD_PROGRAM,
    IMG_DSP_CORE0,
    IMG_DSP_CORE1,
    IMG_MENU_TEXT_A,
    IMG_MENU_TEXT_B,
    IMG_XFLASH_2,
    IMG_XFLASH_3,
    IMG_XFLASH_4,
    IMG_XFLASH_5,
    IMG_XFLASH_6,
    IMG_XFLASH_7,
    IMG_XFLASH_8,
    IMG_XFLASH_9,
    IMG_XFLASH_10,
    IMG_XFLASH_11,
    IMG_COUNT
};

struct CImageInfo {
    const char* m_pszName;
    uint32_t m_dwLength;
    bool m_bStoredSum;  // a link checksum word travels with the bytes
};

inline constexpr CImageInfo g_aImageInfo[IMG_COUNT] = {
    {"motherboard application, set A", 180736, true},
    {"motherboard application, set B", 180736, true},
    {"motherboard EE loader, set A", 14336, true},
    {"motherboard EE loader, set B", 14848, true},
    {"OKI application, variant 22", 247808, true},
    {"OKI application, variant 23", 243712, true},
    {"OKI application, variant 24", 333824, true},
    {"OKI boot stub, variant 22", 2048, true},
    {"OKI boot stub, variants 23 and 24", 2048, true},
    {"OKI boot loader, variant 22", 24576, true},
    {"OKI boot loader, variants 23 and 24", 24576, true},
    // Two zero bytes with a stored word of 0: a variant this build does not carry.
    {"OKI placeholder", 2, true},
    {"video processor unified flash", 2622976, false},
    {"video processor uC RAM code", 14336, false},
    {"CPLD verify image", 32768, false},
    {"CPLD programming image", 49152, false},
    {"DSP core 0 code", 335360, true},
    {"DSP core 1 code", 67584, true},
    {"menu text table, set A", 14448, false},
    {"menu text table, set B", 14448, false},
    {"XFlash block 2", 618, false},
    {"XFlash block 3", 10932, false},
    {"XFlash block 4", 13470, false},
    {"XFlash block 5", 216, false},
    {"XFlash block 6", 1566, false},
    {"XFlash block 7", 17766, false},
    {"XFlash block 8", 4224, false},
    {"XFlash block 9", 114372, false},
    {"XFlash block 10", 804, false},
    {"XFlash block 11", 2688, false},
};

// The texts the installed firmware reports, one set per release.
enum EVersionText : int {
    VT_MB_APP,
    VT_MB_APP_3D,
    VT_EE_LOADER,
    VT_OKI_APP_22,
    VT_OKI_APP_23,
    VT_OKI_APP_24,
    VT_OKI_BOOT_22,
    VT_OKI_BOOT_23_24,
    VT_COUNT
};

inline constexpr uint32_t g_dwRelease309Seed = 0x03090309u;
inline constexpr const char* g_apszRelease309Texts[VT_COUNT] = {
    "Ziduruzer T2v v3.09",
    "Ziduruzer T2v 3D v3.09",
    "Ziduruzer T2v EEPROM Prog v1.01 ",
    "fw GF9452 NEW OSD v3.04b",
    "fw GF9452v NEW OSD v3.00",
    "fw GF9452v4 NEW OSD v3.00",
    "DVB BOOT EXT GF9452v v0.27",
    "DVB BOOT EXT GF9452v v0.28",
};
