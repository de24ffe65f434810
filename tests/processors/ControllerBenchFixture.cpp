// The configurator tests drive the installer on the simulated units of the controller tests.
#include "controllers/ControllerFixture.cpp"
