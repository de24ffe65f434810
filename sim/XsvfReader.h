#pragma once
// A cursor over the XSVF bytes received so far. Reading beyond them does not fail: it marks
// the read short, and the command is read again once more bytes have come.
#include <cstdint>
#include <vector>

#include "processors/images/generator/XsvfFormat.h"

class CXsvfReader {
public:
    CXsvfReader(const std::vector<uint8_t>& bytes, size_t nPosition);

    uint8_t Byte();
    uint32_t Number(int nBytes);     // big-endian
    JtagBits Vector(size_t nBits);   // ceil(nBits / 8) bytes
    void SkipPast(uint8_t nTerminator);

    bool IsShort() const { return m_bShort; }
    size_t Position() const { return m_nPosition; }

private:
    bool Take(size_t nBytes);

    const std::vector<uint8_t>& m_bytes;
    size_t m_nPosition;
    bool m_bShort = false;
};
