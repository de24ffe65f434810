#include "processors/images/generator/ImageParts.h"

CSeededRandom::CSeededRandom(uint32_t dwSeed, uint32_t dwStream)
    : m_nState((uint64_t(dwSeed) << 32) ^ (uint64_t(dwStream) * 0xD1B54A32D192ED03u))
{
}

uint64_t CSeededRandom::Next()
{
    uint64_t z = (m_nState += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

uint32_t CSeededRandom::Below(uint32_t nBound)
{
    // The slight bias of a modulo is of no concern for filler content.
    return nBound == 0 ? 0 : uint32_t(Next() % nBound);
}

uint32_t CSeededRandom::Between(uint32_t nLow, uint32_t nHigh)
{
    return nLow + Below(nHigh - nLow + 1);
}
