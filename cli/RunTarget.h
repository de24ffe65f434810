#pragma once
// What a run's ports lead to: the machine's serial ports (found by the platform, or given
// with --port) or, with --simulate, the simulated unit in this process.
#include <memory>
#include <ostream>
#include <string>

#include "cli/Options.h"
#include "platform/Platform.h"

class CRunTarget {
public:
    virtual ~CRunTarget() = default;
    virtual CPlatform& Platform() = 0;
    // Once the run has ended: what the target has to tell. False when it could not end
    // well (a simulated unit's files not written), with the reason in *pstrError.
    virtual bool Finish(std::ostream& out, std::string* pstrError) = 0;
};

// Null, with the reason, when a simulated unit's state file cannot be used.
std::unique_ptr<CRunTarget> MakeRunTarget(const COptions& options, std::string* pstrError);

// The simulated unit of --simulate; null with the reason when its state file cannot be used.
std::unique_ptr<CRunTarget> StartSimulatedUnit(const COptions& options, std::string* pstrError);
