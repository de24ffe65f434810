#pragma once
// Whether the unit holds release 3.09, memory by memory, as only its bytes can tell.
#include <string>
#include <vector>

#include "sim/UnitMemories.h"

struct COracleCheck {
    const char* m_pszMemory;
    bool m_bHolds;
};

std::vector<COracleCheck> CheckRelease309(const CUnitMemories& memories);
// "check <memory>: ok" or "check <memory>: differs", a line each.
std::string OracleReport(const CUnitMemories& memories);
