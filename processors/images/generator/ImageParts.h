#pragma once
// What the generator's image makers share: the seeded random stream, the image builder and
// the makers themselves (one topic file each).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "processors/images/generator/ImageGenerator.h"

// splitmix64: tiny, fast and the same on every platform, so a seed means the same bytes
// everywhere. Each image draws from its own stream so that images do not shift each other.
class CSeededRandom {
public:
    CSeededRandom(uint32_t dwSeed, uint32_t dwStream);
    uint64_t Next();
    uint32_t Below(uint32_t nBound);                 // 0 .. nBound - 1
    uint32_t Between(uint32_t nLow, uint32_t nHigh);  // nLow .. nHigh

private:
    uint64_t m_nState;
};

// A fixed-length image, pre-filled with its blank byte, written at a cursor. Writing past
// the end throws std::invalid_argument (a version text too long for its image).
class CImageBuilder {
public:
    CImageBuilder(size_t nLength, uint8_t bBlank);
    size_t Position() const { return m_nPos; }
    size_t Length() const { return m_abData.size(); }
    void Seek(size_t nPos);
    void PutByte(uint8_t b);
    void Put16(uint16_t w);
    void Put32(uint32_t dw);
    void PutText(const std::string& str);  // with its terminating zero
    void PutRandomBytes(CSeededRandom& random, size_t nEnd);
    void AlignTo(size_t nUnit);             // skips, keeping the blank bytes
    std::vector<uint8_t> Take() { return std::move(m_abData); }

private:
    void RequireEnd(size_t nEnd) const;

    std::vector<uint8_t> m_abData;
    size_t m_nPos = 0;
};

// The makers: each returns the image's bytes, g_aImageInfo[eImage].m_dwLength of them.
using ImageMaker = std::vector<uint8_t>(EImage eImage, const CReleaseParams& params);
ImageMaker MakeAvrApplication, MakeAvrEeLoader, MakeAvrXFlashCode;
ImageMaker MakeOkiApplication, MakeOkiBootStub, MakeOkiBootLoader, MakePlaceholder;
ImageMaker MakeVideoUnified, MakeVideoRamCode;
ImageMaker MakeCpldImage, MakeDspCode, MakeMenuText, MakeResourceBlock;
