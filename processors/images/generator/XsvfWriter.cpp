/*
 * Appends an XSVF stream to m_bytes, each command byte followed by its operands. Numbers go out
 * most significant byte first. Every data vector is cut or zero-padded to the length the last
 * SdrSize set, so SdrSize must come before Sdr and SdrTdo; before it, their vectors take no bytes.
 */
#include "processors/images/generator/XsvfWriter.h"

void CXsvfWriter::Command(EXsvfCommand command)
{
    m_bytes.push_back(command);
}

// nValue 0x1234 with nBytes 4 gives 00 00 12 34.
void CXsvfWriter::Number(uint32_t nValue, int nBytes)
{
    for (int i = nBytes - 1; i >= 0; --i)
        m_bytes.push_back(uint8_t(nValue >> (8 * i)));
}

void CXsvfWriter::Vector(JtagBits bits)
{
    bits.resize(m_dwSdrSize);
    AppendXsvfVector(m_bytes, bits);
}

void CXsvfWriter::Repeat(uint8_t nRetries)
{
    Command(XREPEAT);
    Number(nRetries, 1);
}

void CXsvfWriter::State(ETapState state)
{
    Command(XSTATE);
    Number(state, 1);
}

void CXsvfWriter::RunTest(uint32_t nMicroseconds)
{
    Command(XRUNTEST);
    Number(nMicroseconds, 4);
}

void CXsvfWriter::Sir(const JtagBits& ir)
{
    Command(XSIR);
    Number(uint32_t(ir.size()), 1);
    AppendXsvfVector(m_bytes, ir);
}

void CXsvfWriter::SdrSize(uint32_t nBits, const JtagBits& mask)
{
    Command(XSDRSIZE);
    Number(nBits, 4);
    m_dwSdrSize = nBits;
    Command(XTDOMASK);
    Vector(mask);
}

void CXsvfWriter::Sdr(const JtagBits& tdi)
{
    Command(XSDR);
    Vector(tdi);
}

void CXsvfWriter::SdrTdo(const JtagBits& tdi, const JtagBits& expected)
{
    Command(XSDRTDO);
    Vector(tdi);
    Vector(expected);
}

void CXsvfWriter::Complete()
{
    Command(XCOMPLETE);
}
