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

// The device the streams are written for; the simulator's CPLD model is the same device.
namespace cpld {
// Version 5, part 0x9604, manufacturer 0x049; the version nibble is not compared.
constexpr uint32_t kIdCode = 0x59604093;
constexpr uint32_t kIdCodeMask = 0x0FFFFFFF;

constexpr int kIrBits = 8;
constexpr uint8_t kIrIdCode = 0xFE;      // selected by Test-Logic-Reset
constexpr uint8_t kIrBypass = 0xFF;
constexpr uint8_t kIrIspEnable = 0xE8;
constexpr uint8_t kIrIspDisable = 0xF0;
constexpr uint8_t kIrBulkErase = 0xED;   // starts on Update-IR
constexpr uint8_t kIrStatus = 0xE2;      // status register of the last erase or program
constexpr uint8_t kIrProgram = 0xEA;     // row register; Update-DR starts programming the row
constexpr uint8_t kIrVerify = 0xEE;      // row register; Update-DR selects the row to read

// Status bits, in the status register and at the bottom of the row register.
constexpr int kStatusBits = 2;
constexpr uint32_t kStatusReady = 1;     // no erase or program running
constexpr uint32_t kStatusError = 2;     // the last erase or program was refused: one was running

// Row register, from the TDO end: status, row address, the row's bits (byte 0 bit 0 first).
// Update-IR sets the row address to 0; every address names a row.
constexpr int kAddressBits = 9;
constexpr int kRowCount = 1 << kAddressBits;
constexpr int kRowBytes = 24;
constexpr int kRowRegisterBits = kStatusBits + kAddressBits + 8 * kRowBytes;

// Minimum time in Run-Test/Idle for an erase or a row program to complete.
constexpr uint32_t kEraseMicroseconds = 200000;
constexpr uint32_t kProgramMicroseconds = 2000;
}  // namespace cpld
