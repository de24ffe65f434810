#pragma once
// The boot loader's CPLD configurator. "u" + "%8x" opens its block buffer for one g frame
// (at offset 0 only: the buffer holds one block); a "g;" frame brings the block, link-
// checksummed; "x" starts to play the first block as XSVF against the CPLD's JTAG port.
// After each block it says "n\n" while the stream wants more, and the next frame goes on
// with it; once the stream has ended, "X\n" and the result code as "%8x\n". What the play
// does to the CPLD reaches its configuration memory while it plays.
#include <memory>
#include <string>

#include "sim/LineProgram.h"
#include "sim/OkiCommandHandler.h"

class COkiController;

class COkiConfigurator : public COkiCommandHandler {
public:
    explicit COkiConfigurator(COkiController& controller);
    ~COkiConfigurator() override;
    COkiConfigurator(const COkiConfigurator&) = delete;
    COkiConfigurator& operator=(const COkiConfigurator&) = delete;

    bool OnCommand(const std::string& strCommand) override;
    size_t FrameBytes(const std::string& strHeader) const override;
    void OnFrame(const std::string& strHeader, const std::string& strData) override;
    void OnStart(EOkiStart eStart) override;

private:
    struct CStream;  // the CPLD as the stream finds it, its TAP and the player

    void Open(const std::string& strArgument);
    void Start(const std::string& strArgument);
    void Play(const std::string& strBlock);

    static const CLineCommand<COkiConfigurator> s_aCommands[];
    COkiController& m_controller;
    bool m_bOpen = false;                // a "u" waits for its frame
    std::string m_strFirstBlock;         // until "x"
    std::unique_ptr<CStream> m_pStream;  // while a stream waits for its next block
};
