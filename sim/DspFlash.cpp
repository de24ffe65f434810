#include "sim/DspFlash.h"

#include <algorithm>

#include "processors/images/ImageTable.h"
#include "sim/UnitScenarios.h"

namespace {
constexpr EImage kDspImages[2] = {IMG_DSP_CORE0, IMG_DSP_CORE1};

// The release before 3.09 booted the cores through a table in the first flash words; 3.09
// boots without it and leaves them blank, so an older module fails the installer's probe.
const std::vector<uint32_t> kOlderBootTable = {0xAA55AA, 0x55AA55, DSP_CODE_START[0], DSP_CODE_START[1]};

// A unit left with an erased motherboard flash stopped in the full path before its DSP step
// and so still holds the older release's DSP code.
EScenarioFirmware DspFirmware(const CUnitScenario& scenario)
{
    return scenario.m_bFlashProgrammed ? scenario.m_eFirmware : SF_OLDER;
}
}  // namespace

bool IsDspFlashAddress(uint32_t dwAddress)
{
    return dwAddress >= DSP_FLASH_START && dwAddress - DSP_FLASH_START < DSP_FLASH_WORDS;
}

size_t DspFlashOffset(uint32_t dwAddress)
{
    return size_t(dwAddress - DSP_FLASH_START) * DSP_FLASH_BYTES_PER_WORD;
}

uint32_t DspFlashWord(const CUnitMemories& memories, uint32_t dwAddress)
{
    const size_t nOffset = DspFlashOffset(dwAddress);
    uint32_t dw = 0;
    for (size_t i = 0; i < DSP_FLASH_BYTES_PER_WORD; ++i)
        dw |= uint32_t(memories.At(UM_DSP_FLASH, nOffset + i)) << (8 * i);
    return dw;
}

std::vector<BYTE> DspFlashBytes(const std::vector<uint32_t>& adwWords)
{
    std::vector<BYTE> abBytes;
    abBytes.reserve(adwWords.size() * DSP_FLASH_BYTES_PER_WORD);
    for (uint32_t dw : adwWords)
        for (size_t i = 0; i < DSP_FLASH_BYTES_PER_WORD; ++i)
            abBytes.push_back(BYTE(dw >> (8 * i)));
    return abBytes;
}

void PutDspFlashWords(CUnitMemories& memories, uint32_t dwAddress, const std::vector<uint32_t>& adwWords)
{
    const std::vector<BYTE> abBytes = DspFlashBytes(adwWords);
    memories.Put(UM_DSP_FLASH, DspFlashOffset(dwAddress), abBytes.data(), abBytes.size());
}

std::vector<uint32_t> DspImageWords(EScenarioFirmware eFirmware, int nImage)
{
    const std::vector<BYTE> abImage = FirmwareImage(eFirmware, kDspImages[nImage]);
    std::vector<uint32_t> adwWords(abImage.size() / 4);
    for (size_t i = 0; i < adwWords.size(); ++i)
        adwWords[i] = uint32_t(abImage[4 * i]) | uint32_t(abImage[4 * i + 1]) << 8 | uint32_t(abImage[4 * i + 2]) << 16;
    return adwWords;
}

void PutScenarioDspFlash(CUnitMemories& memories, const CUnitScenario& scenario)
{
    const EScenarioFirmware eFirmware = DspFirmware(scenario);
    for (int nImage = 0; nImage < 2; ++nImage)
        PutDspFlashWords(memories, DSP_CODE_START[nImage], DspImageWords(eFirmware, nImage));
    if (eFirmware == SF_OLDER)
        PutDspFlashWords(memories, DSP_PROBE_ADDRESS, kOlderBootTable);
}

// The images run to their blank tails, which the installer programs too.
bool DspFlashHolds309(const CUnitMemories& memories)
{
    for (int nImage = 0; nImage < 2; ++nImage) {
        const std::vector<BYTE> abExpected = DspFlashBytes(DspImageWords(SF_RELEASE_309, nImage));
        const std::vector<BYTE>& abFlash = memories.Bytes(UM_DSP_FLASH);
        const size_t nOffset = DspFlashOffset(DSP_CODE_START[nImage]);
        if (!std::equal(abExpected.begin(), abExpected.end(), abFlash.begin() + std::ptrdiff_t(nOffset)))
            return false;
    }
    return true;
}
