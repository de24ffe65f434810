// The DSP flash tests run on the benches of the controller tests.
#include "controllers/ControllerFixture.cpp"
