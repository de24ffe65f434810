// OKI controller images: ARM code, little-endian 32-bit words, blank flash 0xFF. Boot stubs
// and boot loaders start with the exception vectors; applications are whole internal-flash
// images whose blocks before the application stay blank.
#include <stdexcept>

#include "processors/images/generator/ImageParts.h"

namespace {
constexpr uint32_t ARM_LDR_PC_VECTOR = 0xE59FF018;  // LDR PC, [PC, #0x18]
constexpr int ARM_VECTORS = 8;
constexpr uint32_t OKI_INTERNAL_FLASH = 0xC8000000;
constexpr uint32_t OKI_STUB_ADDRESS = 0xC8006000;
constexpr uint32_t OKI_BOOT_LOADER_ADDRESS = 0xCC1F0000;
constexpr size_t OKI_BLOCK = 2048;
constexpr size_t OKI_APPLICATION_BLOCK = 13;

uint32_t DataProcessing(uint32_t r)
{
    // AL condition, immediate operand; opcode, S bit, Rn, Rd and the rotated byte from r.
    return 0xE2000000u | (r & 0x01FFFFFFu);
}

// One instruction of the kinds compiled ARM code is full of.
uint32_t ArmInstruction(CSeededRandom& random)
{
    const uint32_t r = uint32_t(random.Next());
    switch (random.Below(8)) {
    case 0: return 0xE5900000u | (r & 0x000FFFFFu);  // LDR Rd, [Rn, #imm]
    case 1: return 0xE5800000u | (r & 0x000FFFFFu);  // STR Rd, [Rn, #imm]
    case 2: return 0xEB000000u | (r & 0x00FFFFFFu);  // BL
    case 3: return 0x0A000000u | (r & 0x00FFFFFFu);  // BEQ
    case 4: return 0xE92D4000u | (r & 0x0FF0u);      // PUSH {..., LR}
    case 5: return 0xE8BD8000u | (r & 0x0FF0u);      // POP {..., PC}
    case 6: return 0xE12FFF1Eu;                     // BX LR
    default: return DataProcessing(r);
    }
}

struct COkiLayout {
    size_t m_nStart;      // byte offset of the vector table
    uint32_t m_dwBase;    // flash address of that offset
    int m_nText;          // version text carried, or -1
    uint32_t m_nMinBlank; // blank bytes left at the end, at least and at most
    uint32_t m_nMaxBlank;
};

// Vectors, their literal pool of handler addresses, the version text, code, blank tail.
std::vector<uint8_t> MakeArmProgram(EImage eImage, const CReleaseParams& params,
                                    const COkiLayout& layout)
{
    CSeededRandom random(params.m_dwSeed, eImage);
    CImageBuilder image(g_aImageInfo[eImage].m_dwLength, 0xFF);
    const size_t nEnd = image.Length() - random.Between(layout.m_nMinBlank, layout.m_nMaxBlank) / 4 * 4;
    image.Seek(layout.m_nStart);
    for (int i = 0; i < ARM_VECTORS; ++i)
        image.Put32(ARM_LDR_PC_VECTOR);
    for (int i = 0; i < ARM_VECTORS; ++i)
        image.Put32(layout.m_dwBase + 0x100 + random.Below(0x4000) * 4);
    if (layout.m_nText >= 0)
        image.PutText(params.m_astrTexts[size_t(layout.m_nText)]);
    image.AlignTo(4);
    if (image.Position() >= nEnd)
        throw std::invalid_argument("version text leaves no room for code");
    while (image.Position() < nEnd)
        image.Put32(ArmInstruction(random));
    return image.Take();
}

int OkiApplicationText(EImage eImage)
{
    switch (eImage) {
    case IMG_OKI_APP_22: return VT_OKI_APP_22;
    case IMG_OKI_APP_23: return VT_OKI_APP_23;
    default: return VT_OKI_APP_24;
    }
}
}  // namespace

std::vector<uint8_t> MakeOkiApplication(EImage eImage, const CReleaseParams& params)
{
    const size_t nStart = OKI_APPLICATION_BLOCK * OKI_BLOCK;
    return MakeArmProgram(eImage, params,
                          {nStart, uint32_t(OKI_INTERNAL_FLASH + nStart), OkiApplicationText(eImage), 16, 1500});
}

std::vector<uint8_t> MakeOkiBootStub(EImage eImage, const CReleaseParams& params)
{
    return MakeArmProgram(eImage, params, {0, OKI_STUB_ADDRESS, -1, 128, 512});
}

std::vector<uint8_t> MakeOkiBootLoader(EImage eImage, const CReleaseParams& params)
{
    const int nText = eImage == IMG_OKI_BOOT_22 ? VT_OKI_BOOT_22 : VT_OKI_BOOT_23_24;
    return MakeArmProgram(eImage, params, {0, OKI_BOOT_LOADER_ADDRESS, nText, 256, 2048});
}

std::vector<uint8_t> MakePlaceholder(EImage eImage, const CReleaseParams&)
{
    return std::vector<uint8_t>(g_aImageInfo[eImage].m_dwLength, 0);
}
