#pragma once
// The OKI boot loader's own commands, the same in the internal and the new boot loader:
// "V" its banner, "B" start the new boot loader when the load table vouches for it, "h"
// read a video processor register over the board's host bus, "l" the board's activity
// light. "b" and anything no handler takes get the prompt.
#include <string>

#include "sim/LineProgram.h"
#include "sim/OkiCommandHandler.h"

class COkiController;

class COkiBootLoader : public COkiCommandHandler {
public:
    explicit COkiBootLoader(COkiController& controller) : m_controller(controller) {}
    bool OnCommand(const std::string& strCommand) override;

private:
    void Banner(const std::string& strArgument);
    void StartNewLoader(const std::string& strArgument);
    void ReadRegister(const std::string& strArgument);
    void Light(const std::string& strArgument);

    static const CLineCommand<COkiBootLoader> s_aCommands[];
    COkiController& m_controller;
    std::string m_strNewBanner;  // the new boot loader's, read as it was copied to RAM
};
