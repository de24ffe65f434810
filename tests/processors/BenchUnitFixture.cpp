// The video flash tests use the simulated unit's bench of the controller tests.
#include "controllers/ControllerFixture.cpp"
