#pragma once
// The images of this build's release, compiled into the program.
#include <cstdint>

#include "processors/images/ImageTable.h"

struct CImageBytes {
    const uint8_t* m_pData = nullptr;
    uint32_t m_dwLength = 0;
    uint32_t m_dwStoredSum = 0;  // 0 where the image carries no stored checksum word
};

// Every image of g_aImageInfo; an id outside the table gives no bytes.
CImageBytes EmbeddedImage(EImage eImage);

// How the build hands the images over: images.bin holds them all; images.idx holds, per
// image in EImage order, its offset in images.bin, its length and its stored checksum
// word, each 32-bit little-endian.
constexpr int IMAGE_INDEX_WORDS = 3;
