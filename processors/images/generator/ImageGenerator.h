#pragma once
// Makes every image of a release from a seed and its version texts. The same parameters
// always give the same bytes; another seed changes every block, page, sector and slice
// that the installer compares by checksum, so an older release differs everywhere.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "processors/images/ImageTable.h"

struct CReleaseParams {
    uint32_t m_dwSeed = 0;
    std::array<std::string, VT_COUNT> m_astrTexts;

    static CReleaseParams Release309();
};

struct CGeneratedImage {
    std::vector<uint8_t> m_abData;
    uint32_t m_dwStoredSum = 0;  // the link checksum where the image carries one, else 0
};

// Indexed by EImage. Throws std::invalid_argument when a version text does not fit the
// image that carries it.
std::vector<CGeneratedImage> GenerateReleaseImages(const CReleaseParams& params);
