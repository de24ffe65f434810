/*
 * Helpers for reading image bytes: little-endian 16- and 32-bit words addressed by word index, and
 * checks for zero-terminated texts and filled ranges. None of them checks bounds, so callers must
 * keep indexes inside the data.
 */
#include "ImageFixture.h"

#include <algorithm>

uint16_t Word16(const uint8_t* pData, size_t nWord)
{
    // nWord counts 16-bit words: word 3 reads byte 6 as the low half and byte 7 as the high half.
    return uint16_t(pData[2 * nWord] | pData[2 * nWord + 1] << 8);
}

uint32_t Word32(const uint8_t* pData, size_t nWord)
{
    // Word i of 32 bits covers bytes 4i to 4i+3, built from two consecutive 16-bit words.
    return uint32_t(Word16(pData, 2 * nWord)) | uint32_t(Word16(pData, 2 * nWord + 1)) << 16;
}

bool HoldsText(const uint8_t* pData, size_t nLength, const std::string& str)
{
    const uint8_t* pEnd = pData + nLength;
    const uint8_t* pText = reinterpret_cast<const uint8_t*>(str.c_str());
    // The searched range includes the zero after the text, so a match needs the terminator too.
    return std::search(pData, pEnd, pText, pText + str.size() + 1) != pEnd;
}

bool AllBytesAre(const uint8_t* pData, size_t nLength, uint8_t b)
{
    return std::all_of(pData, pData + nLength, [b](uint8_t x) { return x == b; });
}
