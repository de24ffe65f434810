#pragma once
// The CPLD configurator images as real XSVF streams, made from one CPLD design: the
// verify stream checks the identification code and compares every configuration row,
// the programming stream erases, programs every row and then verifies.
#include <cstdint>
#include <vector>

struct CCpldDesign {
    uint32_t m_dwIdCode = 0;                    // compared under mask 0x0FFFFFFF
    std::vector<std::vector<uint8_t>> m_rows;   // the configuration memory, row by row
};

// Deterministic for a seed; another seed gives a different configuration.
CCpldDesign MakeCpldDesign(uint32_t nSeed);
// Each ends in XCOMPLETE. The verify stream is longer than 16384 bytes and at most 32768;
// the programming stream longer than 32768 and at most 49152 (the image generator pads
// both with 0xFF to whole 16384-byte blocks).
std::vector<uint8_t> BuildCpldVerifyStream(const CCpldDesign& design);
std::vector<uint8_t> BuildCpldProgramStream(const CCpldDesign& design);
