#pragma once
// The questions ziduruzer-install asks on the terminal.
#include <ostream>

#include "cli/LineInput.h"

// Shows the licence agreement; true only when the user types "yes" (or "y"). Like the
// dialog's default button, an empty answer refuses.
bool PromptLicence(CLineInput& input, std::ostream& out);

// Asks until a valid number or nothing is typed; a refused number gets the dialog's message
// and the question again. True with the number; false when the user gave none (an empty
// line, the end of input, Ctrl-C).
bool PromptSerialNumber(CLineInput& input, std::ostream& out, long* pnSerialNumber);
