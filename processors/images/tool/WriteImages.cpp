// Build step: writes this build's release as the files the images library embeds.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "processors/images/EmbeddedImages.h"
#include "processors/images/generator/ImageGenerator.h"

namespace {
constexpr size_t IMAGE_ALIGNMENT = 16;

// Little-endian, unlike the XSVF numbers: 0x12345678 goes out as 78 56 34 12.
void PutWord(std::vector<uint8_t>& ab, uint32_t dw)
{
    for (int i = 0; i < 4; ++i)
        ab.push_back(uint8_t(dw >> (8 * i)));
}

// The stream is checked only after close, so a failed open, write or flush all return false with
// one message.
bool WriteFile(const std::string& strPath, const std::vector<uint8_t>& abData)
{
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(abData.data()), std::streamsize(abData.size()));
    file.close();
    if (!file)
        std::fprintf(stderr, "imagegen-write: cannot write %s\n", strPath.c_str());
    return bool(file);
}

// images.idx holds three words per image, in the order of images: blob offset, length, stored sum.
// Each offset is rounded up to 16 with zero fill, so lengths 20 and 8 give offsets 0 and 32.
bool WriteRelease(const std::string& strDir, const std::vector<CGeneratedImage>& images)
{
    std::vector<uint8_t> abBlob, abIndex;
    for (const CGeneratedImage& image : images) {
        abBlob.resize((abBlob.size() + IMAGE_ALIGNMENT - 1) / IMAGE_ALIGNMENT * IMAGE_ALIGNMENT, 0);
        PutWord(abIndex, uint32_t(abBlob.size()));
        PutWord(abIndex, uint32_t(image.m_abData.size()));
        PutWord(abIndex, image.m_dwStoredSum);
        abBlob.insert(abBlob.end(), image.m_abData.begin(), image.m_abData.end());
    }
    // The index is written only when the blob was.
    return WriteFile(strDir + "/images.bin", abBlob) && WriteFile(strDir + "/images.idx", abIndex);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: imagegen-write OUTPUT_DIR\n");
        return 2;
    }
    try {
        // A version text too long for its image throws out of the generator and ends here with
        // exit code 1.
        return WriteRelease(argv[1], GenerateReleaseImages(CReleaseParams::Release309())) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "imagegen-write: %s\n", e.what());
        return 1;
    }
}
