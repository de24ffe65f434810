#pragma once
// A part of the video board whose commands the OKI boot loader takes or passes on: its own
// flash commands, and the video processor and configurator behind it. The boot loader offers
// each command and frame header to its handlers in the order they were added.
#include <cstddef>
#include <string>

// What started the code the boot loader runs; a start forgets what the loader was told.
enum EOkiStart : int {
    OKI_START_POWER,       // the board came up with the unit's main supply
    OKI_START_RESET,       // the debug interpreter released the controller's reset line
    OKI_START_NEW_LOADER,  // "B": the new boot loader taken from the external flash
};

class COkiCommandHandler {
public:
    virtual ~COkiCommandHandler() = default;
    // A command as the loader receives it: no wrapping, no newline. False when it is not
    // this handler's; true once it has answered or will answer.
    virtual bool OnCommand(const std::string& strCommand) = 0;
    // The bytes (checksum included) that follow a frame header of this handler; 0 when the
    // header is not one.
    virtual size_t FrameBytes(const std::string& /*strHeader*/) const { return 0; }
    virtual void OnFrame(const std::string& /*strHeader*/, const std::string& /*strData*/) {}
    virtual void OnStart(EOkiStart /*eStart*/) {}
};
