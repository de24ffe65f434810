#pragma once
// What the video processor's unified flash holds: a release's unified image from address 0.
#include "sim/ReleaseContents.h"
#include "sim/UnitMemories.h"

void PutVideoFlash(CUnitMemories& memories, EScenarioFirmware eFirmware);
// The flash begins with release 3.09's unified image; what lies past it is not the installer's.
bool VideoFlashHolds309(const CUnitMemories& memories);
