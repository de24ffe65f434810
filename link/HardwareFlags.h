#pragma once
// Bits of CSerialPort::m_wHardwareFlags. The low byte is stored in the unit; the high bits
// choose the video board's images and boot loader steps.
#include <cstdint>

constexpr uint16_t HWF_240V = 0x0001;
constexpr uint16_t HWF_EARLY_LOADER = 0x0002;
constexpr uint16_t HWF_BASE = 0x0004;
constexpr uint16_t HWF_HD = 0x0008;
constexpr uint16_t HWF_GF9351 = 0x0010;
constexpr uint16_t HWF_LOADER_007 = 0x0020;
constexpr uint16_t HWF_VARIANT_24 = 0x0040;
constexpr uint16_t HWF_VOV40 = 0x0100;
constexpr uint16_t HWF_GF9452 = 0x0200;
constexpr uint16_t HWF_GF9452V = 0x0400;
constexpr uint16_t HWF_LOADER_024 = 0x0800;
constexpr uint16_t HWF_NEEDS_NEW_LOADER = 0x4000;
constexpr uint16_t HWF_NEW_LOADER = 0x8000;

inline void ChangeFlags(uint16_t& wFlags, uint16_t wSet, uint16_t wClear)
{
    wFlags = uint16_t((wFlags & ~wClear) | wSet);
}

inline void SetFlagIf(uint16_t& wFlags, uint16_t wFlag, bool bSet)
{
    ChangeFlags(wFlags, bSet ? wFlag : 0, bSet ? 0 : wFlag);
}
