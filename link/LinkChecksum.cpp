/*
 * Computes the link checksum byte by byte through a 256-entry table that Table() builds on first
 * use; BuildLinkChecksumTable only forces that build earlier, so LinkChecksum needs no call before
 * it.
 */
#include "link/LinkChecksum.h"

#include <array>

namespace {
constexpr uint32_t kPolynomial = 0x04C11DB7u;

const std::array<uint32_t, 256>& Table()
{
    // A function-local static is built exactly once, even with several threads asking.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 0x80000000u) ? (c << 1) ^ kPolynomial : c << 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}
}  // namespace

void BuildLinkChecksumTable()
{
    Table();
}

uint32_t LinkChecksum(const uint8_t* pData, size_t nLength)
{
    const auto& table = Table();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < nLength; ++i)
        c = (c << 8) ^ table[((c >> 24) ^ pData[i]) & 0xFFu];
    // An empty input returns 0xFFFFFFFF ^ 0x04C11DB7 = 0xFB3EE248.
    return c ^ kPolynomial;
}
