#pragma once
// The motherboard microcontroller's resident ISP loader: one-letter commands, some with
// argument bytes, answered at once; "?" to anything it does not know. It starts at
// 19200 bit/s; "h" sets its UART's baud-rate divisor. The programming commands ("P", "s",
// fuses, "e", "a", "n", "C", "m", "R", "D"/"d", "x"/"y") join its command table.
#include <string>

#include "sim/UnitProgram.h"

class CIspLoader : public CUnitProgram {
public:
    using CUnitProgram::CUnitProgram;
    void Start() override;
    void OnByte(BYTE byte) override;
    uint64_t ReactionNs() const override;

    struct CCommand {
        char m_cCommand;
        int m_nArgumentBytes;
        int m_nSinceVersion;  // loaders older than this do not know the command
        void (CIspLoader::*m_pfnHandle)(const BYTE* pArguments);
    };

private:
    void Banner(const BYTE* pArguments);
    void Version(const BYTE* pArguments);
    void SetBaudDivisor(const BYTE* pArguments);
    void Leave(const BYTE* pArguments);
    uint32_t ClockHz() const;

    static const CCommand s_aCommands[];
    const CCommand* m_pCommand = nullptr;  // waiting for its argument bytes
    std::string m_strArguments;
};
