/*
 * Helpers that turn hex text into byte streams and build CPLD row-register bit vectors, for the
 * XSVF player tests.
 */
#include "sim/XsvfFixture.h"

#include <sstream>

// Reads whitespace-separated hex tokens and stops at the first token that does not parse; a value
// above 0xFF keeps only its low byte.
std::vector<uint8_t> XsvfBytesFromHex(const std::string& strHex)
{
    std::istringstream in(strHex);
    std::vector<uint8_t> bytes;
    unsigned nByte = 0;
    while (in >> std::hex >> nByte)
        bytes.push_back(uint8_t(nByte));
    return bytes;
}

JtagBits RowRegisterBits(int nAddress, const std::vector<uint8_t>& row)
{
    JtagBits bits = JtagBitsOf(uint32_t(nAddress) << cpld::kStatusBits, cpld::kStatusBits + cpld::kAddressBits);
    for (size_t k = 0; k < 8 * row.size(); ++k)
        bits.push_back((row[k / 8] >> (k % 8)) & 1);
    // Pads with zero bits up to the register length, or cuts off any row bits beyond it.
    bits.resize(cpld::kRowRegisterBits);
    return bits;
}
