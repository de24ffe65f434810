#pragma once
// A UART receiver sampling the line as the wire carries it: frames of 11 bits (start, 8 data
// LSB first, 2 stop) at the sender's speed, sampled mid-bit at the receiver's own speed.
// At equal speeds every byte comes through; at another speed the receiver sees what the
// mismatch makes of the waveform: mis-sampled values, framing errors, lost bytes.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/Types.h"

struct CUartByte {
    BYTE m_byte;
    bool m_bFramingError;  // the stop bit was sampled low
};

class CUartSampler {
public:
    explicit CUartSampler(DWORD dwBaud) : m_dwBaud(dwBaud) {}

    DWORD Baud() const { return m_dwBaud; }
    // The receiver restarts at the new speed, hunting for a start bit from nNowNs.
    void SetBaud(DWORD dwBaud, uint64_t nNowNs);
    // A frame the sender completed at nEndNs.
    void AddFrame(BYTE byte, DWORD dwSenderBaud, uint64_t nEndNs);
    // The bytes whose stop bit lies within the frames known so far; with bLineIdle, the
    // line after the last frame is taken as idle (high), which decodes what is left.
    std::vector<CUartByte> Take(bool bLineIdle);
    // True when Take(true) could still bring a byte.
    bool Pending() const;
    // Latest time at which bytes that are still undecided will have been decided.
    uint64_t DecidedBy() const;

    // The bytes a receiver at dwTo makes of str sent back to back at dwFrom.
    static std::vector<CUartByte> Resample(const std::string& str, DWORD dwFrom, DWORD dwTo);

private:
    struct CFrame {
        uint64_t m_nStartNs;
        DWORD m_dwBaud;
        BYTE m_byte;
        uint64_t EndNs() const;
        int LevelOfBit(int nBit) const;
        int BitAt(uint64_t nTimeNs) const;
        uint64_t BitStartNs(int nBit) const;
    };
    bool FindLevel(uint64_t nFromNs, int nLevel, bool bLineIdle, uint64_t* pnAtNs) const;
    int LevelAt(uint64_t nTimeNs) const;
    uint64_t SampleNs(uint64_t nStartNs, int nBit) const;
    void Prune();

    DWORD m_dwBaud;
    std::deque<CFrame> m_frames;
    uint64_t m_nFreeNs = 0;        // the receiver hunts for a start bit from here
    bool m_bAwaitHigh = false;     // after a framing error, a start needs the line high first
    uint64_t m_nKnownEndNs = 0;    // the line is known up to here
};
