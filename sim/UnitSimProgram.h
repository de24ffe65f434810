#pragma once
// vivora-unit-sim: the simulated unit served on a pseudo-terminal, or the check of a state file.
#include <ostream>

constexpr int UNIT_SIM_EXIT_OK = 0;
constexpr int UNIT_SIM_EXIT_FAILED = 1;  // --check found a difference, or serving failed
constexpr int UNIT_SIM_EXIT_USAGE = 2;   // bad options, or a state file or link path that cannot be used

// The program's main: the pty path and the check's report go to out, messages to err.
int UnitSimMain(int nArgs, const char* const* apszArgs, std::ostream& out, std::ostream& err);
