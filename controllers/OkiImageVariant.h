#pragma once
// The register values (high byte times 256 plus low byte) of a GF9452v board that takes
// the image of variant 24.
constexpr int VARIANT_24_REGISTER_COUNT = 4;
extern const int g_anVariant24Registers[VARIANT_24_REGISTER_COUNT];
