// The configurator, DSP flash and video flash tests drive the installer on the simulated
// units of the controller tests.
#include "controllers/ControllerFixture.cpp"
