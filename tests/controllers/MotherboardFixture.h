#pragma once
// A simulated unit found and its loader met as the run does before it programs the
// motherboard: model, loader version and hardware flags known, the application (where the
// flash holds one) answering again.
#include "ControllerFixture.h"

class CMotherboardTest : public CBenchUnitTest {
protected:
    void Identify();
};
