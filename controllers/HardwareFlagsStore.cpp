// The hardware flags byte, kept in the motherboard microcontroller's EEPROM for the
// application to read at start.
#include "controllers/MotherboardCode.h"

namespace {
const char kNotStoredText[] = "Failed to store hardware flags";
}  // namespace

int CSerialPort::StoreHardwareFlags(std::string* status)
{
    if (!ConnectLoader(status))
        return 0;
    LoaderEnterProgramming();
    if (WriteLoaderEEPROMByte(StoredHardwareFlagsByte(m_wHardwareFlags), MB_EE_HARDWARE_FLAGS))
        return 1;
    *status = kNotStoredText;
    return 0;
}
