#pragma once
// The serial number record in the motherboard microcontroller's EEPROM and the texts the
// factory leaves there before a unit has been given its number.
#include <cstddef>

constexpr int SERIAL_NUMBER_ADDRESS = 0x40;
constexpr int SERIAL_NUMBER_MAX_CHARS = 8;
constexpr long SERIAL_NUMBER_LOWEST = 1;
constexpr long SERIAL_NUMBER_HIGHEST = 99999999;

constexpr size_t UNSET_SERIAL_NUMBER_COUNT = 6;
extern const char* const g_apszUnsetSerialNumbers[UNSET_SERIAL_NUMBER_COUNT];

// False for a text that only stands in for a number (compared whole).
bool SerialNumberIsSet(const char* pszText);
