#pragma once
// One program of the unit. The unit routes the bytes its UART receives to the one running.
#include <cstdint>

#include "platform/Types.h"

class CUnit;

class CUnitProgram {
public:
    explicit CUnitProgram(CUnit& unit) : m_unit(unit) {}
    virtual ~CUnitProgram() = default;
    CUnitProgram(const CUnitProgram&) = delete;
    CUnitProgram& operator=(const CUnitProgram&) = delete;

    // The program takes over the UART (its speed, its input state).
    virtual void Start() = 0;
    virtual void OnByte(BYTE byte) = 0;
    // From a command's last byte to its answer.
    virtual uint64_t ReactionNs() const = 0;

protected:
    CUnit& m_unit;
};
