#include "processors/images/generator/CpldStreams.h"

#include "processors/images/generator/XsvfWriter.h"

namespace {
// Enough retries for the erase to finish within the growing waits (a quarter of the erase
// time, then 25 % longer on each retry).
constexpr uint8_t kEraseRetries = 8;

JtagBits Instruction(uint8_t nCode)
{
    return JtagBitsOf(nCode, cpld::kIrBits);
}

JtagBits RowRegister(uint32_t nStatus, int nAddress, const std::vector<uint8_t>& row)
{
    JtagBits bits = JtagBitsOf(nStatus, cpld::kStatusBits);
    const JtagBits address = JtagBitsOf(uint32_t(nAddress), cpld::kAddressBits);
    bits.insert(bits.end(), address.begin(), address.end());
    for (size_t k = 0; k < 8 * row.size() && k < 8 * cpld::kRowBytes; ++k)
        bits.push_back((row[k / 8] >> (k % 8)) & 1);
    bits.resize(cpld::kRowRegisterBits);
    return bits;
}

void WriteHeader(CXsvfWriter& writer)
{
    writer.Repeat(0);
    writer.State(TAP_RESET);
    writer.State(TAP_IDLE);
    writer.RunTest(0);
}

void WriteIdCheck(CXsvfWriter& writer, uint32_t dwIdCode)
{
    writer.Sir(Instruction(cpld::kIrIdCode));
    writer.SdrSize(32, JtagBitsOf(cpld::kIdCodeMask, 32));
    writer.SdrTdo(JtagBitsOf(0, 32), JtagBitsOf(dwIdCode, 32));
}

// The status check is retried while the erase runs.
void WriteErase(CXsvfWriter& writer)
{
    writer.RunTest(cpld::kEraseMicroseconds / 4);
    writer.Sir(Instruction(cpld::kIrBulkErase));
    writer.Sir(Instruction(cpld::kIrStatus));
    writer.SdrSize(cpld::kStatusBits, JtagBitsOf(~0u, cpld::kStatusBits));
    writer.Repeat(kEraseRetries);
    writer.SdrTdo(JtagBitsOf(0, cpld::kStatusBits), JtagBitsOf(cpld::kStatusReady, cpld::kStatusBits));
    writer.Repeat(0);
}

// Each row's shift checks that the row before it was programmed (its status bits); the
// verify that follows checks the last one. XSDR compares with the first row's expected.
void WriteProgram(CXsvfWriter& writer, const CCpldDesign& design)
{
    writer.RunTest(cpld::kProgramMicroseconds);
    writer.Sir(Instruction(cpld::kIrProgram));
    writer.SdrSize(cpld::kRowRegisterBits, JtagBitsOf(~0u, cpld::kStatusBits));
    for (size_t i = 0; i < design.m_rows.size(); ++i) {
        const JtagBits tdi = RowRegister(0, int(i), design.m_rows[i]);
        if (i == 0)
            writer.SdrTdo(tdi, RowRegister(cpld::kStatusReady, 0, {}));
        else
            writer.Sdr(tdi);
    }
}

// Pipelined: each shift selects the next row and reads out the one selected before.
void WriteVerify(CXsvfWriter& writer, const CCpldDesign& design)
{
    writer.RunTest(0);
    writer.Sir(Instruction(cpld::kIrVerify));
    writer.SdrSize(cpld::kRowRegisterBits, JtagBits(cpld::kRowRegisterBits, true));
    const size_t nRows = design.m_rows.size();
    for (size_t i = 0; i < nRows; ++i)
        writer.SdrTdo(RowRegister(0, int((i + 1) % nRows), {}),
                      RowRegister(cpld::kStatusReady, int(i), design.m_rows[i]));
}

std::vector<uint8_t> BuildStream(const CCpldDesign& design, bool bProgram)
{
    CXsvfWriter writer;
    WriteHeader(writer);
    WriteIdCheck(writer, design.m_dwIdCode);
    writer.Sir(Instruction(cpld::kIrIspEnable));
    if (bProgram) {
        WriteErase(writer);
        WriteProgram(writer, design);
    }
    WriteVerify(writer, design);
    writer.Sir(Instruction(cpld::kIrIspDisable));
    writer.Sir(Instruction(cpld::kIrBypass));
    writer.Complete();
    return writer.Bytes();
}

// SplitMix64: the same numbers on every build machine.
uint64_t NextRandom(uint64_t& nState)
{
    uint64_t z = (nState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

CCpldDesign MakeCpldDesign(uint32_t nSeed)
{
    CCpldDesign design;
    design.m_dwIdCode = cpld::kIdCode;
    uint64_t nState = nSeed;
    design.m_rows.assign(cpld::kRowCount, std::vector<uint8_t>(cpld::kRowBytes));
    for (auto& row : design.m_rows)
        for (auto& byte : row)
            byte = uint8_t(NextRandom(nState));
    return design;
}

std::vector<uint8_t> BuildCpldVerifyStream(const CCpldDesign& design)
{
    return BuildStream(design, false);
}

std::vector<uint8_t> BuildCpldProgramStream(const CCpldDesign& design)
{
    return BuildStream(design, true);
}
