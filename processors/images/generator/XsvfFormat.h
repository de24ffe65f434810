#pragma once
// The XSVF serial vector format as both the stream writer and the simulator's player see it:
// command codes, TAP state codes and the vector encoding. Header-only so that the simulator
// can share it without linking the image generator.
#include <cstddef>
#include <cstdint>
#include <vector>

enum EXsvfCommand : uint8_t {
    XCOMPLETE = 0x00,
    XTDOMASK = 0x01,
    XSIR = 0x02,
    XSDR = 0x03,
    XRUNTEST = 0x04,
    XREPEAT = 0x07,
    XSDRSIZE = 0x08,
    XSDRTDO = 0x09,
    XSETSDRMASKS = 0x0A,
    XSDRINC = 0x0B,
    XSDRB = 0x0C,
    XSDRC = 0x0D,
    XSDRE = 0x0E,
    XSDRTDOB = 0x0F,
    XSDRTDOC = 0x10,
    XSDRTDOE = 0x11,
    XSTATE = 0x12,
    XENDIR = 0x13,
    XENDDR = 0x14,
    XSIR2 = 0x15,
    XCOMMENT = 0x16,
    XWAIT = 0x17,
    XCOMMAND_COUNT
};

// JTAG TAP controller states, numbered as XSTATE and XWAIT code them.
enum ETapState : uint8_t {
    TAP_RESET,
    TAP_IDLE,
    TAP_SELECT_DR,
    TAP_CAPTURE_DR,
    TAP_SHIFT_DR,
    TAP_EXIT1_DR,
    TAP_PAUSE_DR,
    TAP_EXIT2_DR,
    TAP_UPDATE_DR,
    TAP_SELECT_IR,
    TAP_CAPTURE_IR,
    TAP_SHIFT_IR,
    TAP_EXIT1_IR,
    TAP_PAUSE_IR,
    TAP_EXIT2_IR,
    TAP_UPDATE_IR,
    TAP_STATE_COUNT
};

// Register contents as bits: element k is register bit k, the first one shifted in and out.
typedef std::vector<bool> JtagBits;

inline size_t XsvfVectorBytes(size_t nBits)
{
    return (nBits + 7) / 8;
}

inline JtagBits JtagBitsOf(uint64_t nValue, size_t nBits)
{
    JtagBits bits(nBits);
    for (size_t k = 0; k < nBits && k < 64; ++k)
        bits[k] = (nValue >> k) & 1;
    return bits;
}

// Most significant byte first, value right-aligned, unused top bits 0.
inline void AppendXsvfVector(std::vector<uint8_t>& out, const JtagBits& bits)
{
    const size_t nBytes = XsvfVectorBytes(bits.size());
    const size_t nStart = out.size();
    out.resize(nStart + nBytes, 0);
    for (size_t k = 0; k < bits.size(); ++k)
        if (bits[k])
            out[nStart + nBytes - 1 - k / 8] |= uint8_t(1u << (k % 8));
}

// pData holds XsvfVectorBytes(nBits) bytes.
inline JtagBits DecodeXsvfVector(const uint8_t* pData, size_t nBits)
{
    const size_t nBytes = XsvfVectorBytes(nBits);
    JtagBits bits(nBits);
    for (size_t k = 0; k < nBits; ++k)
        bits[k] = (pData[nBytes - 1 - k / 8] >> (k % 8)) & 1;
    return bits;
}
