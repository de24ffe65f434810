#pragma once
#include <cstdint>
#include <string>

// "H:MM:SS", hours not limited.
std::string DurationText(uint64_t nMs);
