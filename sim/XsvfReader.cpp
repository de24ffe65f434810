/*
 * A cursor that reads big-endian numbers, bit vectors and terminated runs from the bytes received
 * so far, all through Take, whose short flag stays set once any read runs past the end, so every
 * later read of the same command fails too.
 */
#include "sim/XsvfReader.h"

#include <algorithm>

CXsvfReader::CXsvfReader(const std::vector<uint8_t>& bytes, size_t nPosition)
    : m_bytes(bytes), m_nPosition(nPosition)
{
}

// Moves past nBytes when they are all there.
bool CXsvfReader::Take(size_t nBytes)
{
    m_bShort = m_bShort || m_bytes.size() - m_nPosition < nBytes;
    if (m_bShort)
        return false;
    m_nPosition += nBytes;
    return true;
}

uint8_t CXsvfReader::Byte()
{
    return Take(1) ? m_bytes[m_nPosition - 1] : 0;
}

uint32_t CXsvfReader::Number(int nBytes)
{
    uint32_t nValue = 0;
    for (int i = 0; i < nBytes; ++i)
        nValue = (nValue << 8) | Byte();
    return nValue;
}

JtagBits CXsvfReader::Vector(size_t nBits)
{
    const size_t nBytes = XsvfVectorBytes(nBits);
    if (!Take(nBytes))
        return JtagBits(nBits);
    return DecodeXsvfVector(m_bytes.data() + m_nPosition - nBytes, nBits);
}

void CXsvfReader::SkipPast(uint8_t nTerminator)
{
    const auto start = m_bytes.begin() + std::min(m_nPosition, m_bytes.size());
    const auto found = std::find(start, m_bytes.end(), nTerminator);
    // When the terminator is not found, the count is the bytes left plus one, so Take marks the
    // read short instead of skipping to the end.
    Take(size_t(found - start) + 1);
}
