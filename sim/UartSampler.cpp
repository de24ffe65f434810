#include "sim/UartSampler.h"

#include <algorithm>

namespace {
constexpr uint64_t kNsPerSecond = 1000000000ull;
constexpr int kFrameBits = 11;
constexpr int kStopBit = 9;  // the receiver checks the first stop bit only
}  // namespace

// Rounded up, so that the time a bit starts at lies within that bit.
uint64_t CUartSampler::CFrame::BitStartNs(int nBit) const
{
    return m_nStartNs + (uint64_t(nBit) * kNsPerSecond + m_dwBaud - 1) / m_dwBaud;
}

uint64_t CUartSampler::CFrame::EndNs() const
{
    return BitStartNs(kFrameBits);
}

int CUartSampler::CFrame::LevelOfBit(int nBit) const
{
    if (nBit == 0)
        return 0;
    return nBit <= 8 ? (m_byte >> (nBit - 1)) & 1 : 1;
}

int CUartSampler::CFrame::BitAt(uint64_t nTimeNs) const
{
    return int((nTimeNs - m_nStartNs) * m_dwBaud / kNsPerSecond);
}

void CUartSampler::SetBaud(DWORD dwBaud, uint64_t nNowNs)
{
    m_dwBaud = dwBaud;
    m_frames.clear();
    m_nFreeNs = std::max(m_nFreeNs, nNowNs);
    m_nKnownEndNs = std::max(m_nKnownEndNs, nNowNs);
    m_bAwaitHigh = false;
}

void CUartSampler::AddFrame(BYTE byte, DWORD dwSenderBaud, uint64_t nEndNs)
{
    const uint64_t nFrameNs = kFrameBits * kNsPerSecond / dwSenderBaud;
    // The line's transmitter rounds its byte times on its own; keep frames from overlapping.
    const uint64_t nStartNs = std::max(nEndNs - std::min(nEndNs, nFrameNs), m_nKnownEndNs);
    m_frames.push_back(CFrame{nStartNs, dwSenderBaud, byte});
    m_nKnownEndNs = std::max(m_nKnownEndNs, m_frames.back().EndNs());
}

// Between frames, and after the last one once the line is known idle, the line is high.
bool CUartSampler::FindLevel(uint64_t nFromNs, int nLevel, bool bLineIdle, uint64_t* pnAtNs) const
{
    for (const CFrame& frame : m_frames) {
        if (frame.EndNs() <= nFromNs)
            continue;
        if (nFromNs < frame.m_nStartNs && nLevel == 1) {
            *pnAtNs = nFromNs;
            return true;
        }
        nFromNs = std::max(nFromNs, frame.m_nStartNs);
        for (int nBit = frame.BitAt(nFromNs); nBit < kFrameBits; ++nBit) {
            if (frame.LevelOfBit(nBit) == nLevel) {
                *pnAtNs = std::max(nFromNs, frame.BitStartNs(nBit));
                return true;
            }
        }
        nFromNs = frame.EndNs();
    }
    if (nLevel == 1 && bLineIdle) {
        *pnAtNs = std::max(nFromNs, m_nKnownEndNs);
        return true;
    }
    return false;
}

int CUartSampler::LevelAt(uint64_t nTimeNs) const
{
    for (const CFrame& frame : m_frames)
        if (nTimeNs >= frame.m_nStartNs && nTimeNs < frame.EndNs())
            return frame.LevelOfBit(frame.BitAt(nTimeNs));
    return 1;
}

// The middle of the receiver's bit nBit of a frame whose start edge it saw at nStartNs.
uint64_t CUartSampler::SampleNs(uint64_t nStartNs, int nBit) const
{
    return nStartNs + uint64_t(2 * nBit + 1) * kNsPerSecond / (2 * uint64_t(m_dwBaud));
}

std::vector<CUartByte> CUartSampler::Take(bool bLineIdle)
{
    std::vector<CUartByte> aBytes;
    for (;;) {
        uint64_t nFromNs = m_nFreeNs, nStartNs = 0;
        if (m_bAwaitHigh && !FindLevel(nFromNs, 1, bLineIdle, &nFromNs))
            break;
        if (!FindLevel(nFromNs, 0, bLineIdle, &nStartNs))
            break;
        const uint64_t nStopNs = SampleNs(nStartNs, kStopBit);
        if (!bLineIdle && nStopNs >= m_nKnownEndNs)
            break;
        CUartByte received{0, LevelAt(nStopNs) == 0};
        for (int nBit = 1; nBit <= 8; ++nBit)
            received.m_byte = BYTE(received.m_byte | LevelAt(SampleNs(nStartNs, nBit)) << (nBit - 1));
        aBytes.push_back(received);
        m_nFreeNs = nStopNs;
        m_bAwaitHigh = received.m_bFramingError;
    }
    Prune();
    return aBytes;
}

bool CUartSampler::Pending() const
{
    uint64_t nAtNs = 0;
    return m_bAwaitHigh || FindLevel(m_nFreeNs, 0, false, &nAtNs);
}

// A start bit found at the known end at the latest has its stop bit sampled 9.5 bits on.
uint64_t CUartSampler::DecidedBy() const
{
    return SampleNs(m_nKnownEndNs, kStopBit);
}

void CUartSampler::Prune()
{
    while (!m_frames.empty() && m_frames.front().EndNs() <= m_nFreeNs)
        m_frames.pop_front();
}

std::vector<CUartByte> CUartSampler::Resample(const std::string& str, DWORD dwFrom, DWORD dwTo)
{
    CUartSampler sampler(dwTo);
    const uint64_t nFrameNs = kFrameBits * kNsPerSecond / dwFrom;
    for (size_t i = 0; i < str.size(); ++i)
        sampler.AddFrame(BYTE(str[i]), dwFrom, (i + 1) * nFrameNs);
    return sampler.Take(true);
}
