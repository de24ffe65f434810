/*
 * Simulates a CPLD's JTAG data side. The instruction that UpdateIr loads picks, through Decode's
 * table, how CaptureDr fills the data register and what UpdateIr and UpdateDr do. ISP enable opens
 * erase, status, program and verify. Erase and programming start a busy countdown that RunTestIdle
 * spends, and m_rows changes only in Finish, when that countdown reaches zero.
 */
#include "sim/Cpld.h"

#include <algorithm>

struct CCpld::CInstruction {
    uint8_t m_nCode;
    bool m_bIspOnly;
    JtagBits (CCpld::*m_pfnCapture)() const;
    void (CCpld::*m_pfnOnUpdateIr)();
    void (CCpld::*m_pfnOnUpdateDr)(const JtagBits&);
};

namespace {
// The row register holds the status bits first, then the row address, then the row data.
constexpr int kAddressShift = cpld::kStatusBits;
constexpr int kDataShift = cpld::kStatusBits + cpld::kAddressBits;
const std::vector<uint8_t> kErasedRow(cpld::kRowBytes, 0xFF);

// Bits past the register's end read as 0, so a short scan gives a small value.
uint32_t FieldOf(const JtagBits& bits, size_t nFirst, size_t nCount)
{
    uint32_t nValue = 0;
    for (size_t k = 0; k < nCount && nFirst + k < bits.size(); ++k)
        nValue |= uint32_t(bits[nFirst + k]) << k;
    return nValue;
}

// Bit b of byte i lands at register bit kDataShift + 8*i + b; RowOf reads the same layout back.
void PutRow(JtagBits& bits, const std::vector<uint8_t>& row)
{
    for (size_t k = 0; k < 8 * row.size(); ++k)
        bits[kDataShift + k] = (row[k / 8] >> (k % 8)) & 1;
}

std::vector<uint8_t> RowOf(const JtagBits& bits)
{
    std::vector<uint8_t> row(cpld::kRowBytes);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = uint8_t(FieldOf(bits, kDataShift + 8 * i, 8));
    return row;
}
}  // namespace

CCpld::CCpld(uint32_t dwIdCode) : m_dwIdCode(dwIdCode), m_rows(cpld::kRowCount, kErasedRow)
{
}

const CCpld::CInstruction& CCpld::Decode(uint8_t nCode, bool bIsp)
{
    // Unknown codes, and ISP codes outside ISP mode, act as BYPASS (the first entry).
    static const CInstruction kInstructions[] = {
        {cpld::kIrBypass, false, &CCpld::CaptureBypass, nullptr, nullptr},
        {cpld::kIrIdCode, false, &CCpld::CaptureIdCode, nullptr, nullptr},
        {cpld::kIrIspEnable, false, &CCpld::CaptureBypass, &CCpld::EnterIsp, nullptr},
        {cpld::kIrIspDisable, false, &CCpld::CaptureBypass, &CCpld::LeaveIsp, nullptr},
        {cpld::kIrBulkErase, true, &CCpld::CaptureBypass, &CCpld::StartErase, nullptr},
        {cpld::kIrStatus, true, &CCpld::CaptureStatus, nullptr, nullptr},
        {cpld::kIrProgram, true, &CCpld::CaptureRow, nullptr, &CCpld::ProgramRow},
        {cpld::kIrVerify, true, &CCpld::CaptureRow, nullptr, &CCpld::SelectRow},
    };
    for (const CInstruction& instruction : kInstructions)
        if (instruction.m_nCode == nCode && (bIsp || !instruction.m_bIspOnly))
            return instruction;
    return kInstructions[0];
}

// Missing rows and bytes are filled as erased and extra ones are cut, keeping the kRowCount by
// kRowBytes shape that CaptureRow and Finish index.
void CCpld::LoadConfiguration(const Rows& rows)
{
    m_rows = rows;
    m_rows.resize(cpld::kRowCount, kErasedRow);
    for (auto& row : m_rows)
        row.resize(cpld::kRowBytes, 0xFF);
}

size_t CCpld::IrLength() const
{
    return cpld::kIrBits;
}

// Only the instruction returns to IDCODE; ISP mode, the busy count and the rows stay.
void CCpld::Reset()
{
    m_nInstruction = cpld::kIrIdCode;
}

JtagBits CCpld::CaptureDr()
{
    return (this->*Decode(m_nInstruction, m_bIsp).m_pfnCapture)();
}

void CCpld::UpdateIr(const JtagBits& ir)
{
    m_nInstruction = uint8_t(FieldOf(ir, 0, cpld::kIrBits));
    // A new instruction restarts row addressing at 0.
    m_nRow = 0;
    const auto pfnAction = Decode(m_nInstruction, m_bIsp).m_pfnOnUpdateIr;
    if (pfnAction)
        (this->*pfnAction)();
}

void CCpld::UpdateDr(const JtagBits& dr)
{
    const auto pfnAction = Decode(m_nInstruction, m_bIsp).m_pfnOnUpdateDr;
    if (pfnAction)
        (this->*pfnAction)(dr);
}

// A wait of 300 against 500 left leaves 200; a wait that covers the rest calls Finish once.
void CCpld::RunTestIdle(uint32_t nMicroseconds)
{
    if (m_dwBusyMicroseconds == 0)
        return;
    m_dwBusyMicroseconds -= std::min(nMicroseconds, m_dwBusyMicroseconds);
    if (m_dwBusyMicroseconds == 0)
        Finish();
}

JtagBits CCpld::CaptureIdCode() const
{
    return JtagBitsOf(m_dwIdCode, 32);
}

JtagBits CCpld::CaptureBypass() const
{
    return JtagBits(1, false);
}

JtagBits CCpld::CaptureStatus() const
{
    const uint32_t nStatus = (m_dwBusyMicroseconds == 0 ? cpld::kStatusReady : 0) |
                             (m_bError ? cpld::kStatusError : 0);
    return JtagBitsOf(nStatus, cpld::kStatusBits);
}

JtagBits CCpld::CaptureRow() const
{
    JtagBits bits = CaptureStatus();
    const JtagBits address = JtagBitsOf(uint32_t(m_nRow), cpld::kAddressBits);
    bits.insert(bits.end(), address.begin(), address.end());
    bits.resize(cpld::kRowRegisterBits);
    PutRow(bits, m_rows[m_nRow]);
    return bits;
}

void CCpld::EnterIsp()
{
    m_bIsp = true;
}

void CCpld::LeaveIsp()
{
    m_bIsp = false;
}

void CCpld::StartErase()
{
    if (Start(cpld::kEraseMicroseconds))
        m_nPendingRow = -1;
}

void CCpld::SelectRow(const JtagBits& dr)
{
    m_nRow = int(FieldOf(dr, kAddressShift, cpld::kAddressBits));
}

// The address is taken even when Start refuses, so the next capture shows that row with the error
// bit set.
void CCpld::ProgramRow(const JtagBits& dr)
{
    SelectRow(dr);
    if (!Start(cpld::kProgramMicroseconds))
        return;
    m_nPendingRow = m_nRow;
    m_pending = RowOf(dr);
}

// Refused while another operation runs; the error bit tells.
bool CCpld::Start(uint32_t nMicroseconds)
{
    // A start while busy sets the error bit and leaves the running operation alone; a start that
    // succeeds clears the error.
    m_bError = m_dwBusyMicroseconds > 0;
    if (!m_bError)
        m_dwBusyMicroseconds = nMicroseconds;
    return !m_bError;
}

void CCpld::Finish()
{
    // m_nPendingRow -1 marks a bulk erase.
    if (m_nPendingRow < 0) {
        std::fill(m_rows.begin(), m_rows.end(), kErasedRow);
        return;
    }
    // Programming only clears bits: an unerased row keeps the zeros it had.
    auto& row = m_rows[m_nPendingRow];
    // A row holding 0xF0 programmed with 0x3C becomes 0x30.
    for (size_t i = 0; i < row.size(); ++i)
        row[i] &= m_pending[i];
}
