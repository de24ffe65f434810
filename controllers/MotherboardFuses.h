#pragma once
// The fuse values the application needs, set through the ISP loader before the flash is
// erased; the FLASH Prog boards (models 8 and 12) keep what their loader set.
#include "link/SerialPort.h"

struct CFuseSetting {
    char m_chRegister;  // the loader's read command; written as the letter + 32
    BYTE m_value;
};
constexpr int FUSE_SETTING_COUNT = 3;
// Loaders from version 3.00, in the order written.
extern const CFuseSetting g_aFuseSettings[FUSE_SETTING_COUNT];
constexpr int FUSE_NEW_LOADER_VERSION = 300;
// Older loaders have one fuse byte: good when its bits under this mask read 7.
constexpr BYTE OLD_FUSE_MASK = 0x2F;
constexpr BYTE OLD_FUSE_GOOD = 0x07;

// True when the fuses are as the code needs them (or the board keeps its own); false closes
// the port.
bool SetMotherboardFuses(CSerialPort& port);
