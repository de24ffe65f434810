// The boot loader tests talk to the scripted unit of the link tests.
#include "link/SimPortFixture.cpp"
#include "link/UnitLinkFixture.cpp"
