#pragma once
// How long the unit's work takes, in nanoseconds of unit time. Chosen to sit well inside
// what the installer waits for each step, as a real unit does.
#include <cstdint>

#include "sim/SimScheduler.h"

constexpr uint64_t SIM_NS_PER_US = 1000;
// A watchdog reset the firmware asks for (loader entry): the AVR's shortest watchdog period.
constexpr uint64_t UNIT_RESET_NS = 16 * SIM_NS_PER_MS;
// From the loader handing over to the application or programmer answering its UART.
constexpr uint64_t UNIT_PROGRAM_BOOT_NS = 450 * SIM_NS_PER_MS;
// A power cut: mains gone, supplies discharged, then the power-on reset.
constexpr uint64_t UNIT_POWER_CUT_NS = 2000 * SIM_NS_PER_MS;
// From a command's last byte to the first byte of the answer.
constexpr uint64_t UNIT_LOADER_REACTION_NS = 100 * SIM_NS_PER_US;
constexpr uint64_t UNIT_FIRMWARE_REACTION_NS = 1500 * SIM_NS_PER_US;
// The ATmega2561's own programming times.
constexpr uint64_t UNIT_CHIP_ERASE_NS = 60 * SIM_NS_PER_MS;
constexpr uint64_t UNIT_FLASH_PAGE_WRITE_NS = 4500 * SIM_NS_PER_US;
constexpr uint64_t UNIT_EEPROM_WRITE_NS = 3400 * SIM_NS_PER_US;
