#pragma once
// Writes an XSVF stream command by command. Data vectors are XSDRSIZE bits long.
#include <cstdint>
#include <vector>

#include "processors/images/generator/XsvfFormat.h"

class CXsvfWriter {
public:
    void Repeat(uint8_t nRetries);
    void State(ETapState state);
    void RunTest(uint32_t nMicroseconds);
    void Sir(const JtagBits& ir);
    // Also sets the compare mask, which XSVF keeps across a size change.
    void SdrSize(uint32_t nBits, const JtagBits& mask);
    void Sdr(const JtagBits& tdi);
    void SdrTdo(const JtagBits& tdi, const JtagBits& expected);
    void Complete();

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    void Command(EXsvfCommand command);
    void Number(uint32_t nValue, int nBytes);
    void Vector(JtagBits bits);

    std::vector<uint8_t> m_bytes;
    uint32_t m_dwSdrSize = 0;
};
