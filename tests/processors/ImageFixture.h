#pragma once
// Small readers for image tests: words as the unit's processors store them, and texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

uint16_t Word16(const uint8_t* pData, size_t nWord);
uint32_t Word32(const uint8_t* pData, size_t nWord);
// True when the bytes hold the text followed by its terminating zero.
bool HoldsText(const uint8_t* pData, size_t nLength, const std::string& str);
bool AllBytesAre(const uint8_t* pData, size_t nLength, uint8_t b);
