// The motherboard microcontroller's fuses, read and written through the ISP loader.
#include "controllers/MotherboardFuses.h"

#include "controllers/MotherboardCode.h"
#include "link/IspLoader.h"

const CFuseSetting g_aFuseSettings[FUSE_SETTING_COUNT] = {
    {'G', 0xD1},
    {'F', 0xD0},
    {'J', 0xFF},
};

namespace {
constexpr int kFuseWrites = 3;

// The old loaders' fuse byte: rewritten up to three times while it is not good; after the
// third write the programming goes on whatever it reads.
bool SetOldFuseByte(CSerialPort& port)
{
    BYTE value = 0;
    if (!port.LoaderReadFuse('F', &value))
        return false;
    for (int nWrite = 0; (value & OLD_FUSE_MASK) != OLD_FUSE_GOOD && nWrite < kFuseWrites; ++nWrite)
        if (!port.LoaderWriteFuse('F', LOADER_OLD_FUSE_BYTE) || !port.LoaderReadFuse('F', &value))
            return false;
    return true;
}
}  // namespace

int CSerialPort::WriteLoaderFuse(char chRegister, BYTE value)
{
    BYTE current = 0;
    if (!LoaderReadFuse(chRegister, &current)) {
        ClosePort();
        return 0;
    }
    if (current == value)
        return 1;
    // A register that only takes the value at the third write is not trusted.
    for (int nWrite = 1; nWrite <= kFuseWrites; ++nWrite) {
        if (!LoaderWriteFuse(chRegister, value) || !LoaderReadFuse(chRegister, &current))
            break;
        if (current == value && nWrite < kFuseWrites)
            return 1;
    }
    ClosePort();
    return 0;
}

bool SetMotherboardFuses(CSerialPort& port)
{
    if (IsFlashProgModel(port.m_nModel))
        return true;
    if (port.m_nLoaderVersion < FUSE_NEW_LOADER_VERSION) {
        if (SetOldFuseByte(port))
            return true;
        port.ClosePort();
        return false;
    }
    for (const CFuseSetting& setting : g_aFuseSettings)
        if (!port.WriteLoaderFuse(setting.m_chRegister, setting.m_value))
            return false;
    return true;
}
