#pragma once
// The video processor's flash as the installer and the simulated unit both see it: the
// targets with an image, the slice, chunk and block sizes, and the block checksum.
#include <cstdint>

#include "platform/Types.h"

constexpr int VIDEO_TARGET_PROGRAMMER = 10;  // uC RAM code, the flash programmer
constexpr int VIDEO_TARGET_UNIFIED = 11;     // unified UC and OSD flash
constexpr int VIDEO_SLICE_BYTES = 65536;
constexpr int VIDEO_CHUNK_BYTES = 8192;
constexpr int VIDEO_BLOCK_BYTES = 512;
constexpr int VIDEO_FRAME_OVERHEAD = 14;  // "U", "%8x", ";" and the link checksum
constexpr DWORD VIDEO_PROGRAMMER_ADDRESS = 0x800;

struct CVideoTarget {
    int m_nTarget;
    const char* m_pszName;
    const char* m_pszStartFormat;  // with the load address
    DWORD m_dwAddress;
};
// Null for a target without an image.
const CVideoTarget* FindVideoTarget(int nTarget);

// The sum of the block's 256 little-endian words from pData + nOffset; bytes at or past
// nLength count as erased (0xFF).
uint16_t VideoBlockChecksum(const BYTE* pData, int nLength, int nOffset);
