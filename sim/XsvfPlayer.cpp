/*
 * Plays an XSVF byte stream on a simulated JTAG TAP as the bytes arrive. Feed appends to a buffer,
 * and PlayReceived keeps reading one command from the start of the unplayed bytes. Each handler
 * reads all its operands first and returns kNeedMore, before changing any state, if any operand is
 * missing; the same command is then parsed again from its code byte when more bytes come. Values
 * set by one command are used by later shifts: SDR size, masks, expected TDO, run-test time,
 * repeat count and end states. Any outcome other than kPlayed or kNeedMore becomes the result.
 * PlayXsvf plays a whole stream at once.
 */
#include "sim/XsvfPlayer.h"

#include <algorithm>
#include <limits>

namespace {
// Internal outcomes beside the result codes.
constexpr int kNeedMore = -1;   // the command's bytes have not all come
constexpr int kPlayed = -2;     // go on with the next command

// Flag bits for SdrPiece: kPieceExit ends the shift in Exit1-DR and then goes to the DR end state;
// kPieceCompare reads an expected TDO vector and checks against it.
constexpr int kPieceExit = 1;      // XSDRE, XSDRTDOE
constexpr int kPieceCompare = 2;   // XSDRTDOB/C/E

// From Exit1-DR after a mismatch: Pause-DR, Exit2-DR, Shift-DR, Exit1-DR, Update-DR, RTI.
constexpr bool kRetryPath[] = {false, true, false, true, true, false};

// Bits past the end of a vector read as 0, so shorter masks and expected vectors act as
// zero-filled.
bool BitOf(const JtagBits& bits, size_t k)
{
    return k < bits.size() && bits[k];
}

uint32_t GrownByQuarter(uint32_t nMicroseconds)
{
    const uint32_t nQuarter = nMicroseconds >> 2;
    const uint32_t nMax = std::numeric_limits<uint32_t>::max();
    // Adds a quarter, rounded down, and saturates: 1000 gives 1250, 3 stays 3, and values near the
    // maximum stop at the maximum.
    return nMicroseconds > nMax - nQuarter ? nMax : nMicroseconds + nQuarter;
}
}  // namespace

// A handler together with the argument it is played with; the argument picks the variant when
// several commands share one handler.
struct CXsvfPlayer::CCommand {
    int (CXsvfPlayer::*m_pfnPlay)(CXsvfReader&, int);
    int m_nArgument;
};

const CXsvfPlayer::CCommand* CXsvfPlayer::Command(uint8_t nCode)
{
    // Indexed by command code; 05 and 06 are reserved.
    static const CCommand kCommands[XCOMMAND_COUNT] = {
        {&CXsvfPlayer::Complete, 0},                        // XCOMPLETE
        {&CXsvfPlayer::TdoMask, 0},                         // XTDOMASK
        {&CXsvfPlayer::Sir, 1},                             // XSIR: 1-byte length
        {&CXsvfPlayer::Sdr, false},                         // XSDR
        {&CXsvfPlayer::RunTest, 0},                         // XRUNTEST
        {nullptr, 0},
        {nullptr, 0},
        {&CXsvfPlayer::Repeat, 0},                          // XREPEAT
        {&CXsvfPlayer::SdrSize, 0},                         // XSDRSIZE
        {&CXsvfPlayer::Sdr, true},                          // XSDRTDO
        {&CXsvfPlayer::SetSdrMasks, 0},                     // XSETSDRMASKS
        {&CXsvfPlayer::SdrInc, 0},                          // XSDRINC
        {&CXsvfPlayer::SdrPiece, 0},                        // XSDRB
        {&CXsvfPlayer::SdrPiece, 0},                        // XSDRC
        {&CXsvfPlayer::SdrPiece, kPieceExit},               // XSDRE
        {&CXsvfPlayer::SdrPiece, kPieceCompare},            // XSDRTDOB
        {&CXsvfPlayer::SdrPiece, kPieceCompare},            // XSDRTDOC
        {&CXsvfPlayer::SdrPiece, kPieceCompare | kPieceExit},  // XSDRTDOE
        {&CXsvfPlayer::State, 0},                           // XSTATE
        {&CXsvfPlayer::EndState, false},                    // XENDIR
        {&CXsvfPlayer::EndState, true},                     // XENDDR
        {&CXsvfPlayer::Sir, 2},                             // XSIR2: 2-byte length
        {&CXsvfPlayer::Comment, 0},                         // XCOMMENT
        {&CXsvfPlayer::Wait, 0},                            // XWAIT
    };
    // Codes past the table, or on a reserved slot, give null, which PlayNext reports as an illegal
    // command.
    return nCode < XCOMMAND_COUNT && kCommands[nCode].m_pfnPlay ? &kCommands[nCode] : nullptr;
}

// Elapsed time counts from construction, and the TAP is driven to Test-Logic-Reset before any
// command.
CXsvfPlayer::CXsvfPlayer(CJtagTap& tap) : m_tap(tap), m_nStartMicroseconds(tap.ElapsedMicroseconds())
{
    m_tap.GoTo(TAP_RESET);
}

bool CXsvfPlayer::Feed(const uint8_t* pData, size_t nLength)
{
    // Once play has finished, further bytes are dropped without being buffered.
    if (!IsFinished()) {
        m_received.insert(m_received.end(), pData, pData + nLength);
        PlayReceived();
    }
    return IsFinished();
}

void CXsvfPlayer::EndOfStream()
{
    // A stream that ends before XCOMPLETE, including one cut off mid-command, gives an unknown
    // error.
    if (!IsFinished())
        m_nResult = XSVF_UNKNOWN_ERROR;
}

uint64_t CXsvfPlayer::ElapsedMicroseconds() const
{
    return m_tap.ElapsedMicroseconds() - m_nStartMicroseconds;
}

void CXsvfPlayer::PlayReceived()
{
    while (!IsFinished()) {
        CXsvfReader reader(m_received, m_nPlayed);
        // The reader starts at m_nPlayed on each pass; its position is kept only when the command
        // was whole.
        const int nOutcome = PlayNext(reader);
        if (nOutcome == kNeedMore)
            break;
        m_nPlayed = reader.Position();
        // kPlayed moves on to the next command; any other outcome becomes m_nResult.
        if (nOutcome != kPlayed)
            m_nResult = nOutcome;
    }
    // After the end, whatever follows (the image's 0xFF padding) is never read.
    m_received.erase(m_received.begin(), IsFinished() ? m_received.end() : m_received.begin() + m_nPlayed);
    // Played bytes are removed, so the buffer holds only an incomplete command and the next pass
    // starts at 0.
    m_nPlayed = 0;
}

int CXsvfPlayer::PlayNext(CXsvfReader& reader)
{
    const uint8_t nCode = reader.Byte();
    // With no unplayed byte left, play waits for more input.
    if (reader.IsShort())
        return kNeedMore;
    const CCommand* pCommand = Command(nCode);
    if (!pCommand)
        return XSVF_ILLEGAL_COMMAND;
    return (this->*pCommand->m_pfnPlay)(reader, pCommand->m_nArgument);
}

int CXsvfPlayer::Complete(CXsvfReader&, int)
{
    return XSVF_SUCCESS;
}

int CXsvfPlayer::TdoMask(CXsvfReader& reader, int)
{
    // The mask is as long as the current XSDRSIZE, so an XSDRSIZE before it decides how many bytes
    // it takes.
    const JtagBits mask = reader.Vector(m_dwSdrSize);
    if (reader.IsShort())
        return kNeedMore;
    m_mask = mask;
    m_bMaskSet = true;
    return kPlayed;
}

int CXsvfPlayer::Sir(CXsvfReader& reader, int nLengthBytes)
{
    const uint32_t nBits = reader.Number(nLengthBytes);
    if (reader.IsShort())
        return kNeedMore;
    // The length is checked before the vector is read, so an oversized XSIR fails at once instead
    // of waiting for bytes.
    if (nBits > kMaxVectorBits)
        return XSVF_DATA_OVERFLOW;
    const JtagBits tdi = reader.Vector(nBits);
    if (reader.IsShort())
        return kNeedMore;
    // Leaves Shift-IR on the last bit, then follows XENDIR and the current XRUNTEST wait.
    Shift(TAP_SHIFT_IR, tdi, true);
    m_tap.GoTo(m_eEndIr);
    WaitRunTest(m_dwRunTest);
    return kPlayed;
}

int CXsvfPlayer::Sdr(CXsvfReader& reader, int bWithExpected)
{
    const JtagBits tdi = reader.Vector(m_dwSdrSize);
    // XSDR carries no expected vector and compares against the one the last XSDR or XSDRTDO left.
    const JtagBits expected = bWithExpected ? reader.Vector(m_dwSdrSize) : m_expected;
    if (reader.IsShort())
        return kNeedMore;
    m_expected = expected;
    return ShiftDrAndCompare(tdi);
}

int CXsvfPlayer::RunTest(CXsvfReader& reader, int)
{
    const uint32_t nMicroseconds = reader.Number(4);
    if (reader.IsShort())
        return kNeedMore;
    m_dwRunTest = nMicroseconds;
    return kPlayed;
}

int CXsvfPlayer::Repeat(CXsvfReader& reader, int)
{
    const uint8_t nRepeat = reader.Byte();
    if (reader.IsShort())
        return kNeedMore;
    m_nRepeat = nRepeat;
    return kPlayed;
}

int CXsvfPlayer::SdrSize(CXsvfReader& reader, int)
{
    const uint32_t nBits = reader.Number(4);
    if (reader.IsShort())
        return kNeedMore;
    if (nBits > kMaxVectorBits)
        return XSVF_DATA_OVERFLOW;
    m_dwSdrSize = nBits;
    return kPlayed;
}

int CXsvfPlayer::SetSdrMasks(CXsvfReader& reader, int)
{
    const JtagBits addressMask = reader.Vector(m_dwSdrSize);
    const JtagBits dataMask = reader.Vector(m_dwSdrSize);
    if (reader.IsShort())
        return kNeedMore;
    m_addressMask = addressMask;
    m_dataMask = dataMask;
    return kPlayed;
}

// The first shift as read; before each further one, the address bits (addressMask) count
// up by one and the data bits (dataMask, lowest first) take the next data piece.
int CXsvfPlayer::SdrInc(CXsvfReader& reader, int)
{
    JtagBits tdi = reader.Vector(m_dwSdrSize);
    const uint8_t nPieces = reader.Byte();
    size_t nDataBits = 0;
    // Counts data-mask bits within XSDRSIZE: with size 4 and mask bits set at positions 2 and 3,
    // each piece is 2 bits.
    for (size_t k = 0; k < m_dwSdrSize; ++k)
        nDataBits += BitOf(m_dataMask, k);
    std::vector<JtagBits> pieces;
    // The piece count is one byte, so at most 255 further shifts follow the first.
    while (pieces.size() < nPieces && !reader.IsShort())
        pieces.push_back(reader.Vector(nDataBits));
    if (reader.IsShort())
        return kNeedMore;
    int nOutcome = ShiftDrAndCompare(tdi);
    // The first shift that does not play ends the command, and its outcome is returned.
    for (size_t i = 0; i < pieces.size() && nOutcome == kPlayed; ++i) {
        NextAddressAndData(tdi, pieces[i]);
        nOutcome = ShiftDrAndCompare(tdi);
    }
    return nOutcome;
}

void CXsvfPlayer::NextAddressAndData(JtagBits& tdi, const JtagBits& data) const
{
    // Adds one to the address field as a binary counter over the masked positions, lowest first; a
    // bit flips, and the carry goes on only if it became 0. Address bits 1,0 at positions 0 and 1
    // (value 1) become 0,1 (value 2). Data positions take the piece's bits in order.
    bool bCarry = true;
    size_t nData = 0;
    for (size_t k = 0; k < tdi.size(); ++k) {
        if (bCarry && BitOf(m_addressMask, k)) {
            tdi[k] = !tdi[k];
            bCarry = !tdi[k];
        }
        if (BitOf(m_dataMask, k))
            tdi[k] = data[nData++];
    }
}

// XSDRB/C/E and XSDRTDOB/C/E: one long shift in pieces, without wait or retry.
int CXsvfPlayer::SdrPiece(CXsvfReader& reader, int nFlags)
{
    const JtagBits tdi = reader.Vector(m_dwSdrSize);
    const JtagBits expected = (nFlags & kPieceCompare) ? reader.Vector(m_dwSdrSize) : JtagBits();
    if (reader.IsShort())
        return kNeedMore;
    // Unlike ShiftDrAndCompare, this neither retries nor waits, and its compare ignores XTDOMASK.
    const JtagBits tdo = Shift(TAP_SHIFT_DR, tdi, nFlags & kPieceExit);
    if ((nFlags & kPieceCompare) && !Matches(tdo, expected, false))
        return XSVF_TDO_MISMATCH;
    // Without the exit flag the TAP stays in Shift-DR, so the next piece continues the same shift.
    if (nFlags & kPieceExit)
        m_tap.GoTo(m_eEndDr);
    return kPlayed;
}

int CXsvfPlayer::State(CXsvfReader& reader, int)
{
    const uint8_t nState = reader.Byte();
    if (reader.IsShort())
        return kNeedMore;
    if (nState >= TAP_STATE_COUNT)
        return XSVF_ILLEGAL_STATE;
    m_tap.GoTo(ETapState(nState));
    return kPlayed;
}

int CXsvfPlayer::EndState(CXsvfReader& reader, int bDr)
{
    const uint8_t nCode = reader.Byte();
    if (reader.IsShort())
        return kNeedMore;
    // 0 selects Run-Test/Idle and 1 the pause state; any other value is an illegal state.
    if (nCode > 1)
        return XSVF_ILLEGAL_STATE;
    if (bDr)
        m_eEndDr = nCode ? TAP_PAUSE_DR : TAP_IDLE;
    else
        m_eEndIr = nCode ? TAP_PAUSE_IR : TAP_IDLE;
    return kPlayed;
}

int CXsvfPlayer::Comment(CXsvfReader& reader, int)
{
    // A comment runs to a 0 byte, and the command stays incomplete until that byte arrives.
    reader.SkipPast(0);
    return reader.IsShort() ? kNeedMore : kPlayed;
}

int CXsvfPlayer::Wait(CXsvfReader& reader, int)
{
    const uint8_t nWaitState = reader.Byte();
    const uint8_t nEndState = reader.Byte();
    const uint32_t nMicroseconds = reader.Number(4);
    if (reader.IsShort())
        return kNeedMore;
    if (nWaitState >= TAP_STATE_COUNT || nEndState >= TAP_STATE_COUNT)
        return XSVF_ILLEGAL_STATE;
    // Goes to the wait state, waits nMicroseconds there, then moves to the end state.
    m_tap.GoTo(ETapState(nWaitState));
    m_tap.Wait(nMicroseconds);
    m_tap.GoTo(ETapState(nEndState));
    return kPlayed;
}

// Leaves the TAP in Exit1 with bExit (the last bit clocked with TMS=1), else in Shift.
JtagBits CXsvfPlayer::Shift(ETapState eShiftState, const JtagBits& tdi, bool bExit)
{
    // An empty vector with bExit still moves to Exit1, so the TAP ends where a non-empty exiting
    // shift would.
    m_tap.GoTo(tdi.empty() && bExit ? CJtagTap::Next(eShiftState, true) : eShiftState);
    JtagBits tdo(tdi.size());
    for (size_t k = 0; k < tdi.size(); ++k)
        tdo[k] = m_tap.Clock(bExit && k + 1 == tdi.size(), tdi[k]);
    return tdo;
}

// XSDR, XSDRTDO and XSDRINC: compare under the mask, retry per XREPEAT with a growing wait.
int CXsvfPlayer::ShiftDrAndCompare(const JtagBits& tdi)
{
    // The wait grows by a quarter with each retry: 1000 us, then 1250, then 1562.
    uint32_t nWait = m_dwRunTest;
    for (int nAttempt = 0;; ++nAttempt) {
        const JtagBits tdo = Shift(TAP_SHIFT_DR, tdi, true);
        if (Matches(tdo, m_expected, true)) {
            m_tap.GoTo(m_eEndDr);
            WaitRunTest(nWait);
            return kPlayed;
        }
        // m_nRepeat extra attempts are allowed. With XREPEAT 0 a single mismatch is a TDO
        // mismatch; with 3, the fourth failing shift gives max retries.
        if (nAttempt == m_nRepeat)
            return m_nRepeat == 0 ? XSVF_TDO_MISMATCH : XSVF_MAX_RETRIES;
        // The path ends in Run-Test/Idle, where the grown wait is spent before the shift is made
        // again.
        for (bool bTms : kRetryPath)
            m_tap.Clock(bTms, false);
        nWait = GrownByQuarter(nWait);
        m_tap.Wait(nWait);
    }
}

bool CXsvfPlayer::Matches(const JtagBits& tdo, const JtagBits& expected, bool bMasked) const
{
    for (size_t k = 0; k < tdo.size(); ++k) {
        // Without XTDOMASK, or when unmasked, every TDO bit is compared; otherwise only the bits
        // set in the mask are.
        const bool bCompared = !bMasked || !m_bMaskSet || BitOf(m_mask, k);
        if (bCompared && tdo[k] != BitOf(expected, k))
            return false;
    }
    return true;
}

void CXsvfPlayer::WaitRunTest(uint32_t nMicroseconds)
{
    // A zero wait leaves the TAP in the end state; any other wait moves it to Run-Test/Idle first.
    if (nMicroseconds == 0)
        return;
    m_tap.GoTo(TAP_IDLE);
    m_tap.Wait(nMicroseconds);
}

int PlayXsvf(CJtagTap& tap, const std::vector<uint8_t>& stream)
{
    CXsvfPlayer player(tap);
    // The whole stream at once; EndOfStream turns an unfinished play into an error before the
    // result is returned.
    player.Feed(stream.data(), stream.size());
    player.EndOfStream();
    return player.Result();
}
