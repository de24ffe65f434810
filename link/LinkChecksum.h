#pragma once
// The link checksum: CRC-32 of the MPEG-2 form (polynomial 0x04C11DB7, MSB first, initial
// 0xFFFFFFFF, no reflection, no final inversion), then XORed with 0x04C11DB7.
// Shared by the installer, the image generator and the simulator.
#include <cstddef>
#include <cstdint>

// Builds the process-wide table; safe to call from any thread, any number of times.
void BuildLinkChecksumTable();
uint32_t LinkChecksum(const uint8_t* pData, size_t nLength);
