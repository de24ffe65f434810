#pragma once
// The serial number a user confirms when the unit holds no valid one: a decimal integer
// from 1 to 99999999, so that at most eight digits reach the unit's record. Every front end
// asks with the same words and refuses with the same messages.
#include <string>

constexpr long MIN_SERIAL_NUMBER = 1;
constexpr long MAX_SERIAL_NUMBER = 99999999;

// What the user is asked.
extern const char g_szSerialNumberRequest[];

// True with *pnSerialNumber set when strText is an integer in range (blanks around it and a
// sign allowed); otherwise false with the message that says why in *pstrRefusal.
bool ParseSerialNumber(const std::string& strText, long* pnSerialNumber, std::string* pstrRefusal);
