#pragma once
// The motherboard ISP loader's tables: the speed bytes of its "h" command by loader
// version, the banners it may answer "S" with, and the time-outs callers choose between.
#include "platform/Types.h"

struct CLoaderSpeedBytes {
    int m_nLowestVersion;  // this row serves versions from here up to the row above
    BYTE m_bToFast;        // to 115200 bit/s
    BYTE m_bToSlow;        // to 19200 bit/s
};
constexpr int LOADER_SPEED_ROW_COUNT = 2;
extern const CLoaderSpeedBytes g_aLoaderSpeedBytes[LOADER_SPEED_ROW_COUNT];
// Loaders below the lowest row know no speed command.
const CLoaderSpeedBytes* LoaderSpeedBytes(int nLoaderVersion);

constexpr int ACCEPTED_ISP_BANNER_COUNT = 13;
extern const char* const g_apszAcceptedIspBanners[ACCEPTED_ISP_BANNER_COUNT];

// The "V" reply: "30" is version 300, "3:" 310; 0 when the first is no digit 1..9.
int LoaderVersionFromReply(const BYTE abReply[2]);

// Set-address time-outs (ms).
constexpr UINT LOADER_ADDRESS_PROGRAM_MS = 300;
constexpr UINT LOADER_ADDRESS_VERIFY_MS = 120;
constexpr UINT LOADER_ADDRESS_EEPROM_MS = 45;
// The fuse byte old loaders are given ('f').
constexpr BYTE LOADER_OLD_FUSE_BYTE = 0xB7;
