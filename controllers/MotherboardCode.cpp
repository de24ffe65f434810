// The motherboard microcontroller's image, its code length and flash code checksum.
#include "controllers/MotherboardCode.h"

#include <algorithm>
#include <vector>

#include "link/HardwareFlags.h"

const int g_anFlashProgModels[FLASH_PROG_MODEL_COUNT] = {8, 12};

namespace {
// An erased flash word reads 0xFFFF, whose two bytes add 0xFF each: 510 for every word of the area
// that the image does not fill.
constexpr unsigned kErasedWordSum = 2 * 0xFF;
constexpr int kClockAttempts = 3;
}  // namespace

bool IsFlashProgModel(int nModel)
{
    return std::find(std::begin(g_anFlashProgModels), std::end(g_anFlashProgModels), nModel) !=
           std::end(g_anFlashProgModels);
}

int ApplicationAreaWords(int nModel)
{
    return IsFlashProgModel(nModel) ? MB_FLASH_PROG_AREA_WORDS : MB_AREA_WORDS;
}

BYTE StoredHardwareFlagsByte(uint16_t wHardwareFlags)
{
    return BYTE(wHardwareFlags & ~HWF_HD);
}

WORD ImageWord(const CCatalogueImage& image, int nWord)
{
    const int nAt = 2 * nWord;
    // A negative index reads as erased 0xFFFF, and so does a last word that has only its low byte
    // in the image.
    if (nWord < 0 || nAt + 1 >= image.m_nLength)
        return 0xFFFF;
    return WORD(image.m_pData[nAt] | image.m_pData[nAt + 1] << 8);
}

CCatalogueImage PickMotherboardImage(CSerialPort& port, int bEELoader)
{
    const CCatalogueImage image = MotherboardImage(port.m_nModel, bEELoader);
    std::vector<uint16_t> awWords(size_t(std::max(image.m_nLength, 0) / 2));
    for (size_t i = 0; i < awWords.size(); ++i)
        awWords[i] = ImageWord(image, int(i));
    port.m_nCodeWords = CSerialPort::TrimmedLength16(awWords.data(), int(awWords.size()), MB_FLASH_PAGE_WORDS);
    return image;
}

uint16_t FlashCodeChecksum(const CCatalogueImage& image, int nCodeWords, int nModel)
{
    const int nArea = ApplicationAreaWords(nModel);
    const int nSummed = std::min(nCodeWords, nArea);
    unsigned nSum = 0;
    for (int i = 0; i < nSummed; ++i) {
        const WORD w = ImageWord(image, i);
        nSum += unsigned(w & 0xFF) + unsigned(w >> 8);
    }
    // Code words past the application area are not summed, and the area's unfilled words count as
    // erased. For example, 0x1000 of them add 0x1000 * 510 = 0x1FE000, of which 0xE000 is kept in
    // the 16-bit return.
    nSum += unsigned(nArea - nSummed) * kErasedWordSum;
    return uint16_t(nSum);
}

void SetClockAfterStart(CSerialPort& port, int nDelayMs)
{
    // The delay comes before each try, so the first SetClock also waits nDelayMs. After three
    // refusals it returns without telling the caller.
    for (int nAttempt = 0; nAttempt < kClockAttempts; ++nAttempt) {
        port.Delay(nDelayMs);
        if (port.SetClock())
            return;
    }
}
