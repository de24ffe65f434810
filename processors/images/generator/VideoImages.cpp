// Video processor images: the unified microcontroller + OSD flash and the flash programmer
// that runs from the embedded microcontroller's RAM.
#include "processors/images/generator/ImageParts.h"

namespace {
constexpr uint8_t VIDEO_HEADER_MAGIC[4] = {0xE9, 0xFD, 0x00, 0xFF};
const char* const VIDEO_HEADER_TEXT = "GF9452 uC/OSD unified flash (C) 2009 Trevanne Microsystems";
constexpr size_t VIDEO_PROGRAM_OFFSET = 0x40000;
constexpr size_t VIDEO_BLOCK = 512;       // the unit the programmer checksums
constexpr size_t VIDEO_TAG_BYTES = 8;     // seeded bytes that keep each boot-area block apart
constexpr uint8_t I8051_LJMP = 0x02;

void PutHeader(CImageBuilder& image)
{
    for (uint8_t b : VIDEO_HEADER_MAGIC)
        image.PutByte(b);
    image.PutText(VIDEO_HEADER_TEXT);
}

// The boot area holds little beyond the header: a short seeded tag per 512-byte block, so
// that the area of another release still differs block by block.
void PutBootArea(CImageBuilder& image, CSeededRandom& random)
{
    PutHeader(image);
    image.AlignTo(16);
    image.PutRandomBytes(random, image.Position() + VIDEO_TAG_BYTES);
    for (size_t nBlock = VIDEO_BLOCK; nBlock < VIDEO_PROGRAM_OFFSET; nBlock += VIDEO_BLOCK) {
        image.Seek(nBlock);
        image.PutRandomBytes(random, nBlock + VIDEO_TAG_BYTES);
    }
}
}  // namespace

// Boot area, then at 0x40000 the header again, the microcontroller program and the OSD
// data (fonts, bitmaps, strings) up to the end; both opaque here.
std::vector<uint8_t> MakeVideoUnified(EImage eImage, const CReleaseParams& params)
{
    CSeededRandom random(params.m_dwSeed, eImage);
    CImageBuilder image(g_aImageInfo[eImage].m_dwLength, 0xFF);
    PutBootArea(image, random);
    image.Seek(VIDEO_PROGRAM_OFFSET);
    PutHeader(image);
    image.PutRandomBytes(random, image.Length());
    return image.Take();
}

// A long jump past the entry point at the load address 0x800, then code.
std::vector<uint8_t> MakeVideoRamCode(EImage eImage, const CReleaseParams& params)
{
    CSeededRandom random(params.m_dwSeed, eImage);
    CImageBuilder image(g_aImageInfo[eImage].m_dwLength, 0xFF);
    const uint16_t wEntry = uint16_t(0x0800 + random.Between(0x10, 0x80));
    image.PutByte(I8051_LJMP);
    image.PutByte(uint8_t(wEntry >> 8));
    image.PutByte(uint8_t(wEntry));
    image.PutRandomBytes(random, image.Length());
    return image.Take();
}
