/*
 * Tests CCpld on its own by calling UpdateIr, UpdateDr, CaptureDr and RunTestIdle directly instead
 * of clocking a TAP. The cases check the register each instruction captures in and out of ISP mode
 * and the IDCODE selected by Reset. They also check that erase and program take effect only once
 * their full time has run, that a command sent while busy is refused with an error flag, and which
 * row VERIFY reads. Because instructions change device state, each test sets ISP mode before the
 * commands that need it.
 */
#include <gtest/gtest.h>

#include "sim/Cpld.h"
#include "sim/XsvfFixture.h"

namespace {
// Bit k carries weight 2^k, and only the first 32 bits count, so {1,0,1} gives 5.
uint32_t ValueOf(const JtagBits& bits)
{
    uint32_t nValue = 0;
    for (size_t k = 0; k < bits.size() && k < 32; ++k)
        nValue |= uint32_t(bits[k]) << k;
    return nValue;
}

// Byte i is nFirst + 37 * i, wrapping at 256; nFirst 1 gives 1, 38, 75 and so on, so each first
// value gives a distinct row.
std::vector<uint8_t> RowOfBytes(uint8_t nFirst)
{
    std::vector<uint8_t> row(cpld::kRowBytes);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = uint8_t(nFirst + 37 * i);
    return row;
}

class CCpldTest : public ::testing::Test {
protected:
    void Instruction(uint8_t nCode) { m_cpld.UpdateIr(JtagBitsOf(nCode, cpld::kIrBits)); }
    // Selecting STATUS replaces the current instruction, so tests call this only when they no
    // longer need the previous one.
    uint32_t Status()
    {
        Instruction(cpld::kIrStatus);
        return ValueOf(m_cpld.CaptureDr());
    }
    void Program(int nRow, const std::vector<uint8_t>& row)
    {
        Instruction(cpld::kIrProgram);
        // RowRegisterBits packs the row number with the row's bytes.
        m_cpld.UpdateDr(RowRegisterBits(nRow, row));
    }

    CCpld m_cpld;
    // An erased row is all ones.
    const std::vector<uint8_t> m_erased = std::vector<uint8_t>(cpld::kRowBytes, 0xFF);
};

struct CCaptureCase {
    const char* m_pszName;
    bool m_bIsp;
    uint8_t m_nInstruction;
    size_t m_nLength;
    uint32_t m_nValue;
};
}  // namespace

TEST_F(CCpldTest, CapturedRegisterFollowsInstructionAndIspMode)
{
    // The VERIFY value 0xFFFFF801 has bit 0 set for ready, bits 1 to 10 zero for row 0, and bits
    // 11 and up set for the erased data.
    const CCaptureCase cases[] = {
        {"IDCODE", false, cpld::kIrIdCode, 32, cpld::kIdCode},
        {"BYPASS", false, cpld::kIrBypass, 1, 0},
        {"unknown code acts as BYPASS", true, 0x00, 1, 0},
        {"STATUS outside ISP", false, cpld::kIrStatus, 1, 0},
        {"VERIFY outside ISP", false, cpld::kIrVerify, 1, 0},
        {"STATUS in ISP", true, cpld::kIrStatus, cpld::kStatusBits, cpld::kStatusReady},
        {"VERIFY in ISP: ready, row 0, erased bits", true, cpld::kIrVerify, cpld::kRowRegisterBits, 0xFFFFF801},
    };
    for (const CCaptureCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        // Each case sets ISP mode first, so no case depends on the one before.
        Instruction(c.m_bIsp ? cpld::kIrIspEnable : cpld::kIrIspDisable);
        Instruction(c.m_nInstruction);
        const JtagBits captured = m_cpld.CaptureDr();
        EXPECT_EQ(captured.size(), c.m_nLength);
        EXPECT_EQ(ValueOf(captured), c.m_nValue);
    }
}

TEST_F(CCpldTest, ResetSelectsIdCode)
{
    Instruction(cpld::kIrBypass);
    m_cpld.Reset();
    EXPECT_EQ(m_cpld.Instruction(), cpld::kIrIdCode);
    EXPECT_EQ(ValueOf(m_cpld.CaptureDr()), cpld::kIdCode);
}

TEST_F(CCpldTest, EraseTakesEffectOnlyAfterItsTimeInRunTestIdle)
{
    m_cpld.LoadConfiguration(CCpld::Rows(cpld::kRowCount, RowOfBytes(0)));
    Instruction(cpld::kIrIspEnable);
    Instruction(cpld::kIrBulkErase);
    // One microsecond short of the erase time, the status reads 0 for busy and the rows are
    // unchanged.
    m_cpld.RunTestIdle(cpld::kEraseMicroseconds - 1);
    EXPECT_EQ(Status(), 0u) << "busy";
    EXPECT_EQ(m_cpld.ConfigurationRows()[0], RowOfBytes(0));
    m_cpld.RunTestIdle(1);
    EXPECT_EQ(Status(), cpld::kStatusReady);
    EXPECT_EQ(m_cpld.ConfigurationRows(), CCpld::Rows(cpld::kRowCount, m_erased));
}

TEST_F(CCpldTest, ProgramClearsBitsOfItsRowAfterItsTime)
{
    Instruction(cpld::kIrIspEnable);
    Program(5, RowOfBytes(1));
    // The row changes only after the full program time.
    m_cpld.RunTestIdle(cpld::kProgramMicroseconds - 1);
    EXPECT_EQ(m_cpld.ConfigurationRows()[5], m_erased);
    m_cpld.RunTestIdle(1);
    EXPECT_EQ(m_cpld.ConfigurationRows()[5], RowOfBytes(1));
    EXPECT_EQ(m_cpld.ConfigurationRows()[4], m_erased);

    // Without an erase, programming again keeps the zeros already there.
    Program(5, RowOfBytes(2));
    // Programming only clears bits, so the second row is ANDed with the first.
    m_cpld.RunTestIdle(cpld::kProgramMicroseconds);
    std::vector<uint8_t> both = RowOfBytes(1);
    for (size_t i = 0; i < both.size(); ++i)
        both[i] &= RowOfBytes(2)[i];
    EXPECT_EQ(m_cpld.ConfigurationRows()[5], both);
}

TEST_F(CCpldTest, CommandWhileBusyIsRefusedAndFlagged)
{
    Instruction(cpld::kIrIspEnable);
    Program(1, RowOfBytes(1));
    // This second program arrives while the first is still running, so it is refused. Only row 1
    // changes, and the status gains the error bit.
    Program(2, RowOfBytes(2));
    m_cpld.RunTestIdle(cpld::kProgramMicroseconds);
    EXPECT_EQ(Status(), cpld::kStatusReady | cpld::kStatusError);
    EXPECT_EQ(m_cpld.ConfigurationRows()[1], RowOfBytes(1));
    EXPECT_EQ(m_cpld.ConfigurationRows()[2], m_erased);

    // The next accepted command clears the error.
    Instruction(cpld::kIrBulkErase);
    m_cpld.RunTestIdle(cpld::kEraseMicroseconds);
    EXPECT_EQ(Status(), cpld::kStatusReady);
}

TEST_F(CCpldTest, ProgramOutsideIspModeIsRefused)
{
    // Without ISP enable the program is refused, and the row of a fresh device stays erased.
    Program(3, RowOfBytes(3));
    m_cpld.RunTestIdle(cpld::kProgramMicroseconds);
    EXPECT_EQ(m_cpld.ConfigurationRows()[3], m_erased);
}

TEST_F(CCpldTest, VerifyReadsTheSelectedRow)
{
    CCpld::Rows rows(cpld::kRowCount);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = RowOfBytes(uint8_t(i));
    m_cpld.LoadConfiguration(rows);
    Instruction(cpld::kIrIspEnable);
    Instruction(cpld::kIrVerify);
    JtagBits expected = RowRegisterBits(0, rows[0]);
    // Bit 0 of the captured register is the ready flag, not part of the row.
    expected[0] = true;  // ready
    EXPECT_EQ(m_cpld.CaptureDr(), expected);

    // An update with no bytes only selects the row that the next capture reads.
    m_cpld.UpdateDr(RowRegisterBits(cpld::kRowCount - 1, {}));
    expected = RowRegisterBits(cpld::kRowCount - 1, rows.back());
    expected[0] = true;
    EXPECT_EQ(m_cpld.CaptureDr(), expected);
}
