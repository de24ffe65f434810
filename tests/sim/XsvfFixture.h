#pragma once
// A CPLD on its JTAG port, and streams written as hex text.
#include <string>
#include <vector>

#include "sim/Cpld.h"
#include "sim/JtagTap.h"

struct CCpldOnTap {
    explicit CCpldOnTap(uint32_t dwIdCode = cpld::kIdCode) : m_cpld(dwIdCode), m_tap(m_cpld) {}
    CCpld m_cpld;
    CJtagTap m_tap;
};

// "07 00 12 00" -> {0x07, 0x00, 0x12, 0x00}
std::vector<uint8_t> XsvfBytesFromHex(const std::string& strHex);

// The bits of a row register: status 0, the address and the row.
JtagBits RowRegisterBits(int nAddress, const std::vector<uint8_t>& row);
