#pragma once
// The video board's GF9452-family video processor behind the OKI boot loader, which relays
// a load to it: "L" announces the length, "U" frames bring the data (link-checksummed) into
// the loader's buffer, and a start command hands what came to the processor: "z" into its
// RAM, which runs the programmer once it is whole and the processor's boot ROM has checked
// it, "Y" into its unified flash through that programmer, slice by slice. After each chunk
// is stored the loader asks for the next with "n\n" or ends with "X\n" and a result line of
// "%8x" (0 success). "G1" sets the boot mode, "j" resets the processor, "v7" + address reads
// a 512-byte block's 16-bit checksum (the boot ROM answers it, programmer or not).
#include <cstdint>
#include <string>
#include <vector>

#include "sim/LineProgram.h"
#include "sim/OkiCommandHandler.h"

class COkiController;

// Result codes of a load that did not go through.
constexpr unsigned VIDEO_RESULT_OK = 0;
constexpr unsigned VIDEO_RESULT_PROGRAMMER_REFUSED = 0x21;  // the boot ROM's check failed
constexpr unsigned VIDEO_RESULT_FLASH_MISMATCH = 0x32;      // a cell did not take its byte

class CVideoProcessor : public COkiCommandHandler {
public:
    explicit CVideoProcessor(COkiController& controller);
    bool OnCommand(const std::string& strCommand) override;
    size_t FrameBytes(const std::string& strHeader) const override;
    void OnFrame(const std::string& strHeader, const std::string& strData) override;
    void OnStart(EOkiStart eStart) override;
    bool ProgrammerRuns() const { return m_bProgrammerRuns; }

private:
    enum ELoadTarget { LOAD_NOT_STARTED, LOAD_TO_RAM, LOAD_TO_FLASH };

    void Length(const std::string& strArgument);
    void BootMode(const std::string& strArgument);
    void Reset(const std::string& strArgument);
    void StartRam(const std::string& strArgument);
    void StartFlash(const std::string& strArgument);
    void BlockChecksum(const std::string& strArgument);
    // The address of a start command, false (refused) when the load cannot start there.
    bool TakeStart(const std::string& strArgument, size_t nSpace, size_t* pnAddress);
    void StoreReceived();
    void Stored(size_t nReceived);
    unsigned LoadResult() const;
    void ForgetLoad();

    static const CLineCommand<CVideoProcessor> s_aCommands[];
    COkiController& m_controller;
    bool m_bProgrammerRuns = false;
    bool m_bStoring = false;
    // The load the boot loader relays.
    ELoadTarget m_eTarget = LOAD_NOT_STARTED;
    size_t m_nLength = 0;  // 0: none announced
    size_t m_nAddress = 0;
    std::string m_strReceived;
    size_t m_nStored = 0;
};
