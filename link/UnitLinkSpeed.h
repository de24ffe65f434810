#pragma once
// The unit's own codes for the link speeds, by speed index (argument of "dB" and "SSB").
constexpr int UNIT_SPEED_CODE_COUNT = 8;
extern const unsigned g_anUnitSpeedCodes[UNIT_SPEED_CODE_COUNT];
