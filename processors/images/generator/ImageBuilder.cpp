/*
 * Writes into a buffer of fixed length, prefilled with a blank byte, at a cursor. Each write
 * checks its end first and throws rather than grow the buffer.
 */
#include <stdexcept>

#include "processors/images/generator/ImageParts.h"

CImageBuilder::CImageBuilder(size_t nLength, uint8_t bBlank) : m_abData(nLength, bBlank) {}

void CImageBuilder::RequireEnd(size_t nEnd) const
{
    if (nEnd > m_abData.size())
        throw std::invalid_argument("image content does not fit in " +
                                    std::to_string(m_abData.size()) + " bytes");
}

void CImageBuilder::Seek(size_t nPos)
{
    RequireEnd(nPos);
    m_nPos = nPos;
}

void CImageBuilder::PutByte(uint8_t b)
{
    RequireEnd(m_nPos + 1);
    m_abData[m_nPos++] = b;
}

void CImageBuilder::Put16(uint16_t w)
{
    RequireEnd(m_nPos + 2);
    m_abData[m_nPos++] = uint8_t(w);
    m_abData[m_nPos++] = uint8_t(w >> 8);
}

void CImageBuilder::Put32(uint32_t dw)
{
    // The whole word is checked first, so an overflowing Put32 writes nothing.
    RequireEnd(m_nPos + 4);
    Put16(uint16_t(dw));
    Put16(uint16_t(dw >> 16));
}

void CImageBuilder::PutText(const std::string& str)
{
    RequireEnd(m_nPos + str.size() + 1);
    for (char c : str)
        m_abData[m_nPos++] = uint8_t(c);
    m_abData[m_nPos++] = 0;
}

void CImageBuilder::PutRandomBytes(CSeededRandom& random, size_t nEnd)
{
    RequireEnd(nEnd);
    while (m_nPos < nEnd) {
        const uint64_t r = random.Next();
        // Each random word gives up to 8 bytes, low byte first. Leftover bytes are dropped at
        // nEnd.
        for (int i = 0; i < 8 && m_nPos < nEnd; ++i)
            m_abData[m_nPos++] = uint8_t(r >> (8 * i));
    }
}

void CImageBuilder::AlignTo(size_t nUnit)
{
    // This rounds the cursor up, so 229 with unit 2 becomes 230. Seek throws if that is past the
    // end.
    Seek((m_nPos + nUnit - 1) / nUnit * nUnit);
}
