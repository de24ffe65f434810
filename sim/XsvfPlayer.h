#pragma once
// The configurator's XSVF player: plays a stream of JTAG operations against a TAP and the
// device behind it, and ends with a result code.
//
// The stream may come in pieces of any size (the unit receives the image in 16384-byte
// blocks): each command is played as soon as all its bytes are there, the rest waits for
// the next piece. So the player asks for no block beyond the one holding XCOMPLETE, and
// the 0xFF padding after XCOMPLETE is never read.
#include <cstdint>
#include <vector>

#include "sim/JtagTap.h"
#include "sim/XsvfReader.h"

enum EXsvfResult {
    XSVF_SUCCESS = 0,
    XSVF_UNKNOWN_ERROR = 1,   // also: the stream ended before XCOMPLETE
    XSVF_TDO_MISMATCH = 2,
    XSVF_MAX_RETRIES = 3,
    XSVF_ILLEGAL_COMMAND = 4,
    XSVF_ILLEGAL_STATE = 5,
    XSVF_DATA_OVERFLOW = 6,
};

class CXsvfPlayer {
public:
    // Longer vectors overflow the player's buffers.
    static constexpr uint32_t kMaxVectorBits = 4096;

    // Starts with a TAP reset.
    explicit CXsvfPlayer(CJtagTap& tap);

    // Plays every command the bytes complete; true once the stream has finished.
    bool Feed(const uint8_t* pData, size_t nLength);
    // No more bytes will come: an unfinished stream fails.
    void EndOfStream();

    bool IsFinished() const { return m_nResult >= 0; }
    int Result() const { return m_nResult; }   // an EXsvfResult, or -1 while unfinished
    // TCK cycles and waits since the start: the time the unit spends playing.
    uint64_t ElapsedMicroseconds() const;

private:
    struct CCommand;
    static const CCommand* Command(uint8_t nCode);

    void PlayReceived();
    int PlayNext(CXsvfReader& reader);
    int Complete(CXsvfReader& reader, int);
    int TdoMask(CXsvfReader& reader, int);
    int Sir(CXsvfReader& reader, int nLengthBytes);
    int Sdr(CXsvfReader& reader, int bWithExpected);
    int RunTest(CXsvfReader& reader, int);
    int Repeat(CXsvfReader& reader, int);
    int SdrSize(CXsvfReader& reader, int);
    int SetSdrMasks(CXsvfReader& reader, int);
    int SdrInc(CXsvfReader& reader, int);
    int SdrPiece(CXsvfReader& reader, int nFlags);
    int State(CXsvfReader& reader, int);
    int EndState(CXsvfReader& reader, int bDr);
    int Comment(CXsvfReader& reader, int);
    int Wait(CXsvfReader& reader, int);

    JtagBits Shift(ETapState eShiftState, const JtagBits& tdi, bool bExit);
    int ShiftDrAndCompare(const JtagBits& tdi);
    bool Matches(const JtagBits& tdo, const JtagBits& expected, bool bMasked) const;
    void NextAddressAndData(JtagBits& tdi, const JtagBits& data) const;
    void WaitRunTest(uint32_t nMicroseconds);

    CJtagTap& m_tap;
    uint64_t m_nStartMicroseconds;
    std::vector<uint8_t> m_received;
    size_t m_nPlayed = 0;            // bytes of m_received already played
    int m_nResult = -1;

    uint32_t m_dwSdrSize = 0;        // bits
    uint32_t m_dwRunTest = 0;        // microseconds
    int m_nRepeat = 0;
    ETapState m_eEndIr = TAP_IDLE;
    ETapState m_eEndDr = TAP_IDLE;
    bool m_bMaskSet = false;         // all bits are compared until the first XTDOMASK
    JtagBits m_mask;
    JtagBits m_expected;
    JtagBits m_addressMask;
    JtagBits m_dataMask;
};

// Plays a whole stream; returns its result code.
int PlayXsvf(CJtagTap& tap, const std::vector<uint8_t>& stream);
