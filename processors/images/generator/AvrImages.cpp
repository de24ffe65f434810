// AVR program images: the motherboard microcontroller's application and EE loader, and the
// AVR code kept in XFlash block 11. Little-endian 16-bit words, blank flash 0xFFFF.
#include <algorithm>
#include <initializer_list>
#include <stdexcept>

#include "processors/images/generator/ImageParts.h"

namespace {
constexpr uint16_t AVR_JMP = 0x940C;
constexpr uint16_t AVR_RET = 0x9508;
constexpr uint16_t AVR_RETI = 0x9518;
constexpr uint16_t AVR_RJMP = 0xC000;
constexpr size_t AVR_VECTORS = 57;  // ATmega2561, reset included; each a two-word JMP

uint16_t RegisterPairForm(uint16_t wOpcode, uint32_t r)
{
    const uint32_t d = (r >> 8) & 0x1F, s = (r >> 13) & 0x1F;
    return uint16_t(wOpcode | (s & 0x10) << 5 | d << 4 | (s & 0x0F));
}

uint16_t ImmediateForm(uint16_t wOpcode, uint32_t r)
{
    const uint32_t d = (r >> 8) & 0x0F, k = r & 0xFF;
    return uint16_t(wOpcode | (k & 0xF0) << 4 | d << 4 | (k & 0x0F));
}

// One instruction of the kinds compiled AVR code is full of; never the blank word 0xFFFF.
void PutAvrInstruction(CImageBuilder& image, CSeededRandom& random, size_t nEnd)
{
    const uint32_t r = uint32_t(random.Next());
    const uint32_t d = (r >> 8) & 0x1F;
    switch (random.Below(12)) {
    case 0: image.Put16(ImmediateForm(0xE000, r)); break;     // LDI
    case 1: image.Put16(ImmediateForm(0x5000, r)); break;     // SUBI
    case 2: image.Put16(RegisterPairForm(0x2C00, r)); break;  // MOV
    case 3: image.Put16(RegisterPairForm(0x0C00, r)); break;  // ADD
    case 4: image.Put16(uint16_t(0xC000 | (r >> 20))); break; // RJMP
    case 5: image.Put16(uint16_t(0xD000 | (r >> 20))); break; // RCALL
    case 6: image.Put16(uint16_t(0x920F | d << 4)); break;    // PUSH
    case 7: image.Put16(uint16_t(0x900F | d << 4)); break;    // POP
    case 8: image.Put16(uint16_t(0xF401 | ((r >> 20) & 0x7F) << 3)); break;  // BRNE
    case 9: image.Put16(AVR_RET); break;
    default:
        if (nEnd - image.Position() < 4) {
            image.Put16(AVR_RET);
            break;
        }
        image.Put16(uint16_t(0x9000 | d << 4));  // LDS with its address word
        image.Put16(uint16_t(r >> 16));
    }
}

void PutAvrCode(CImageBuilder& image, CSeededRandom& random, size_t nEnd)
{
    while (image.Position() < nEnd)
        PutAvrInstruction(image, random, nEnd);
}

// Vector table of JMPs (reset to the code start, the others to handlers in the code),
// the version texts, code, then blank words up to the end.
std::vector<uint8_t> MakeAvrProgram(EImage eImage, const CReleaseParams& params,
                                    std::initializer_list<EVersionText> texts,
                                    uint32_t nMaxBlankWords)
{
    CSeededRandom random(params.m_dwSeed, eImage);
    CImageBuilder image(g_aImageInfo[eImage].m_dwLength, 0xFF);
    image.Seek(AVR_VECTORS * 4);
    for (EVersionText eText : texts)
        image.PutText(params.m_astrTexts[eText]);
    image.AlignTo(2);
    const size_t nCodeStart = image.Position();
    const size_t nCodeEnd = image.Length() - 2 * random.Between(nMaxBlankWords / 4, nMaxBlankWords);
    if (nCodeStart >= nCodeEnd)
        throw std::invalid_argument("version texts leave no room for code");
    PutAvrCode(image, random, nCodeEnd);

    const uint32_t nHandlerSpan = uint32_t(std::min<size_t>((nCodeEnd - nCodeStart) / 2, 4096));
    image.Seek(0);
    for (size_t i = 0; i < AVR_VECTORS; ++i) {
        image.Put16(AVR_JMP);
        image.Put16(uint16_t(nCodeStart / 2 + (i == 0 ? 0 : random.Below(nHandlerSpan))));
    }
    return image.Take();
}
}  // namespace

std::vector<uint8_t> MakeAvrApplication(EImage eImage, const CReleaseParams& params)
{
    return MakeAvrProgram(eImage, params, {VT_MB_APP, VT_MB_APP_3D}, 4096);
}

std::vector<uint8_t> MakeAvrEeLoader(EImage eImage, const CReleaseParams& params)
{
    return MakeAvrProgram(eImage, params, {VT_EE_LOADER}, 512);
}

// A relative jump over a row of RETI vectors, then code to the end.
std::vector<uint8_t> MakeAvrXFlashCode(EImage eImage, const CReleaseParams& params)
{
    CSeededRandom random(params.m_dwSeed, eImage);
    CImageBuilder image(g_aImageInfo[eImage].m_dwLength, 0xFF);
    const uint32_t nVectors = random.Between(8, 34);
    image.Put16(uint16_t(AVR_RJMP | nVectors));
    for (uint32_t i = 0; i < nVectors; ++i)
        image.Put16(AVR_RETI);
    PutAvrCode(image, random, image.Length());
    return image.Take();
}
