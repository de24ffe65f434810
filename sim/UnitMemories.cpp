/*
 * Holds each memory as a byte vector sized and filled from g_aUnitMemoryInfo. That table is
 * indexed by memory id, so its rows must follow the enum order. Put copies data into a memory
 * after a bounds check, and Erase restores the memory's size and erased value.
 */
#include "sim/UnitMemories.h"

#include <algorithm>
#include <stdexcept>

#include "sim/CpldConfig.h"
#include "sim/DspFlash.h"

const CUnitMemoryInfo g_aUnitMemoryInfo[UM_COUNT] = {
    {UM_ATMEGA_FLASH, "atmega-flash", 256 * 1024, 0xFF},
    {UM_ATMEGA_EEPROM, "atmega-eeprom", 4 * 1024, 0xFF},
    {UM_ATMEGA_FUSES, "atmega-fuses", 4, 0xFF},
    {UM_XFLASH, "xflash", 512 * 1024, 0xFF},
    {UM_HARDWARE, "hardware", 16, 0x00},
    {UM_DSP_FLASH, "dsp-flash", DSP_FLASH_WORDS * DSP_FLASH_BYTES_PER_WORD, 0xFF},
    {UM_OKI_INTERNAL_FLASH, "oki-internal-flash", 512 * 1024, 0xFF},
    {UM_OKI_EXTERNAL_FLASH, "oki-external-flash", 2 * 1024 * 1024, 0xFF},
    {UM_CPLD_CONFIG, "cpld-config", CPLD_CONFIG_BYTES, 0xFF},
    {UM_VIDEO_FLASH, "video-flash", 4 * 1024 * 1024, 0xFF},
};

CUnitMemories::CUnitMemories() : m_aabMemory(UM_COUNT)
{
    for (int i = 0; i < UM_COUNT; ++i)
        Erase(EUnitMemory(i));
}

void CUnitMemories::Put(EUnitMemory eMemory, size_t nOffset, const BYTE* pData, size_t nLength)
{
    std::vector<BYTE>& abMemory = m_aabMemory[eMemory];
    // The check never adds offset and length, so a huge length cannot wrap around; writing zero
    // bytes at the very end is allowed.
    if (nOffset > abMemory.size() || nLength > abMemory.size() - nOffset)
        throw std::out_of_range(std::string("write past the end of ") + g_aUnitMemoryInfo[eMemory].m_pszName);
    std::copy_n(pData, nLength, abMemory.begin() + std::ptrdiff_t(nOffset));
}

void CUnitMemories::Erase(EUnitMemory eMemory)
{
    const CUnitMemoryInfo& info = g_aUnitMemoryInfo[eMemory];
    m_aabMemory[eMemory].assign(info.m_nSize, info.m_bErased);
}
