#pragma once
// The boot loader's flash commands: lower case for the internal flash's 2048-byte blocks,
// upper case for the external flash's sectors. "s"/"S" select, "t"/"T" say the selection,
// "k"/"K" the link checksum of its content, "f"/"F" erase it, a "w;"/"W;" frame brings the
// data (link-checksummed), "X" programs the selection with it. "Z" forgets all of that, "P"
// reports the internal flash's protection and "p0" lifts it from the application blocks.
#include <string>

#include "sim/OkiBoardContents.h"
#include "sim/OkiCommandHandler.h"
#include "sim/OkiFlashLayout.h"

class COkiController;

class COkiFlashCommands : public COkiCommandHandler {
public:
    explicit COkiFlashCommands(COkiController& controller);
    bool OnCommand(const std::string& strCommand) override;
    size_t FrameBytes(const std::string& strHeader) const override;
    void OnFrame(const std::string& strHeader, const std::string& strData) override;
    void OnStart(EOkiStart eStart) override;

private:
    // One flash and the block or sector the loader was told to work on (-1: none).
    struct CFlash {
        EUnitMemory m_eMemory;
        int m_nSelected;
    };
    using FlashCommand = void (COkiFlashCommands::*)(CFlash& flash, const std::string& strArgument);
    struct CFlashCommand {
        char m_cLetter;  // the internal flash's; its upper case is the external flash's
        FlashCommand m_pfnHandle;
    };

    // 0 internal, 1 external, -1 not a flash frame.
    static int FrameFlash(const std::string& strHeader);
    bool OnFlashCommand(const std::string& strCommand);
    void Select(CFlash& flash, const std::string& strArgument);
    void Selection(CFlash& flash, const std::string& strArgument);
    void Checksum(CFlash& flash, const std::string& strArgument);
    void Erase(CFlash& flash, const std::string& strArgument);
    void Commit();
    void Program(const CFlash& flash, const COkiFlashArea& area);
    void Forget();  // the selections and the data waiting
    void Unprotect(const std::string& strArgument);
    bool Writable(const CFlash& flash, int nBlock) const;

    static const CFlashCommand s_aFlashCommands[];
    COkiController& m_controller;
    CFlash m_aFlash[2];
    EOkiProtection m_eProtection = OKI_PROTECT_ALL;
    // The last frame accepted, for the flash and block it was sent to.
    std::string m_strPending;
    CFlash* m_pPendingFlash = nullptr;
    int m_nPendingBlock = -1;
};
