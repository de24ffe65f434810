#pragma once
// What the motherboard microcontroller's programming steps share: the boards that differ
// (FLASH Prog boards), the image and its code length, the flash code checksum the running
// code reports, and where the installer's bytes go in the microcontroller's EEPROM.
#include <cstdint>
#include <string>

#include "link/SerialPort.h"
#include "processors/ImageCatalogue.h"

// Models 8 and 12: image set B, fuses left to their loader, the slower erase, the smaller
// application area and the checksum kept in the EEPROM.
constexpr int FLASH_PROG_MODEL_COUNT = 2;
extern const int g_anFlashProgModels[FLASH_PROG_MODEL_COUNT];
bool IsFlashProgModel(int nModel);

constexpr int MB_FLASH_PAGE_WORDS = 128;
constexpr int MB_AREA_WORDS = 0x20000;
constexpr int MB_FLASH_PROG_AREA_WORDS = 0x1F000;
int ApplicationAreaWords(int nModel);

// The microcontroller's EEPROM as the installer writes it.
constexpr int MB_EE_MARKER_FIRST = 0;
constexpr int MB_EE_MARKER_SECOND = 1;
constexpr int MB_EE_HARDWARE_FLAGS = 2;
constexpr int MB_EE_CHECKSUM_LOW = 14;
constexpr int MB_EE_CHECKSUM_HIGH = 15;
constexpr BYTE MB_MARKER_ERASED = 0x00;
constexpr BYTE MB_MARKER_PROGRAMMED = 0x76;
// The low byte of the flags without HWF_HD, which the unit finds out for itself.
BYTE StoredHardwareFlagsByte(uint16_t wHardwareFlags);

// The image for the model and the code kind; sets m_nCodeWords to its trimmed length.
CCatalogueImage PickMotherboardImage(CSerialPort& port, int bEELoader);
// Flash word nWord of the image, little-endian; erased (0xFFFF) past its end.
WORD ImageWord(const CCatalogueImage& image, int nWord);
// The 16-bit byte sum over the application area that the running code reports.
uint16_t FlashCodeChecksum(const CCatalogueImage& image, int nCodeWords, int nModel);

// The clock of the code just started, set in a few tries nDelayMs apart; a unit that
// keeps refusing keeps its clock.
void SetClockAfterStart(CSerialPort& port, int nDelayMs);
