#pragma once
// The DSP module's flash on the cores' external bus: 24-bit words from X:$200000, kept in the
// unit's memories as three little-endian bytes a word. Where each core's code lives, what a
// scenario's module holds, and whether it holds release 3.09.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/ReleaseContents.h"
#include "sim/UnitMemories.h"

struct CUnitScenario;

constexpr uint32_t DSP_FLASH_START = 0x200000;
constexpr uint32_t DSP_FLASH_WORDS = 0x80000;
constexpr size_t DSP_FLASH_BYTES_PER_WORD = 3;
constexpr uint32_t DSP_BLANK_WORD = 0xFFFFFF;
// Four words the installer writes blank and reads back: blank on a module release 3.09 has
// programmed, so only a flash never erased since an older layout fails the test.
constexpr uint32_t DSP_PROBE_ADDRESS = 0x200000;
constexpr uint32_t DSP_PROBE_WORDS = 4;
// Where the code of DSP image 0 (core 0) and 1 (core 1) starts.
constexpr uint32_t DSP_CODE_START[2] = {0x210000, 0x260000};

bool IsDspFlashAddress(uint32_t dwAddress);
// Byte offset of a flash word in UM_DSP_FLASH.
size_t DspFlashOffset(uint32_t dwAddress);
uint32_t DspFlashWord(const CUnitMemories& memories, uint32_t dwAddress);
// Words as the flash stores them: three bytes each, least significant first.
std::vector<BYTE> DspFlashBytes(const std::vector<uint32_t>& adwWords);
void PutDspFlashWords(CUnitMemories& memories, uint32_t dwAddress, const std::vector<uint32_t>& adwWords);

// A DSP image (0 or 1) of a firmware as DSP words.
std::vector<uint32_t> DspImageWords(EScenarioFirmware eFirmware, int nImage);
// The flash of the scenario's module: its firmware's code for both cores.
void PutScenarioDspFlash(CUnitMemories& memories, const CUnitScenario& scenario);
// Both cores' code ranges hold release 3.09's images.
bool DspFlashHolds309(const CUnitMemories& memories);
