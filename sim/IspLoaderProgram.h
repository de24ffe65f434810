#pragma once
// The motherboard microcontroller's resident ISP loader: one-letter commands, some with
// argument bytes, answered at once; "?" to anything it does not know. It starts at
// 19200 bit/s; "h" sets its UART's baud-rate divisor. In programming mode ("P") it erases and
// writes the flash a page at a time, writes the EEPROM and the fuses.
#include <string>
#include <vector>

#include "sim/UnitProgram.h"

class CIspLoader : public CUnitProgram {
public:
    using CUnitProgram::CUnitProgram;
    void Start() override;
    void OnByte(BYTE byte) override;
    uint64_t ReactionNs() const override;

    static constexpr int COUNTED_ARGUMENT = -1;  // a count byte, then that many words
    struct CCommand {
        char m_cCommand;
        int m_nArgumentBytes;  // or COUNTED_ARGUMENT
        int m_nSinceVersion;   // loaders older than this do not know the command
        bool m_bWrites;        // refused ("?") outside programming mode
        void (CIspLoader::*m_pfnHandle)(const BYTE* pArguments);
    };

private:
    const CCommand* FindCommand(BYTE byte) const;
    int ArgumentBytes() const;
    void Run(const CCommand& command);

    void Banner(const BYTE* pArguments);
    void Version(const BYTE* pArguments);
    void SetBaudDivisor(const BYTE* pArguments);
    void Leave(const BYTE* pArguments);
    void EnterProgramming(const BYTE* pArguments);
    void Signature(const BYTE* pArguments);
    void ReadFuse(const BYTE* pArguments);
    void WriteFuse(const BYTE* pArguments);
    void ChipErase(const BYTE* pArguments);
    void SetAddress(const BYTE* pArguments);
    void SetExtendedAddress(const BYTE* pArguments);
    void LoadPageBuffer(const BYTE* pArguments);
    void WritePage(const BYTE* pArguments);
    void ReadFlashWord(const BYTE* pArguments);
    void ReadEeprom(const BYTE* pArguments);
    void WriteEeprom(const BYTE* pArguments);
    void Marker(const BYTE* pArguments);

    void CarriageReturn();
    size_t FuseOf(char cCommand) const;
    uint32_t ClockHz() const;
    uint32_t WordAddress() const { return uint32_t(m_nExtendedAddress) << 16 | m_wAddress; }

    static const CCommand s_aCommands[];
    const CCommand* m_pCommand = nullptr;  // waiting for its argument bytes
    char m_cRunning = 0;                   // the command being carried out
    std::string m_strArguments;
    bool m_bProgramming = false;
    uint16_t m_wAddress = 0;  // flash word address bits 0..15, or EEPROM byte address
    int m_nExtendedAddress = 0;
    std::vector<BYTE> m_abPageBuffer;
    size_t m_nBufferWord = 0;
};
