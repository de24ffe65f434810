#pragma once
// The video board's CPLD behind its JTAG port: identification, bypass and in-system
// programming of a configuration memory of rows (erased = all ones). Erase and program
// run while the port stays in Run-Test/Idle; a command that arrives while one runs is
// refused and flagged in the status bits. ISP instructions act only in ISP mode; outside
// it they select the bypass register.
#include <cstdint>
#include <vector>

#include "processors/images/generator/CpldStreams.h"
#include "sim/JtagTap.h"

class CCpld : public CJtagDevice {
public:
    typedef std::vector<std::vector<uint8_t>> Rows;

    explicit CCpld(uint32_t dwIdCode = cpld::kIdCode);

    const Rows& ConfigurationRows() const { return m_rows; }
    void LoadConfiguration(const Rows& rows);
    uint8_t Instruction() const { return m_nInstruction; }

    size_t IrLength() const override;
    void Reset() override;
    JtagBits CaptureDr() override;
    void UpdateIr(const JtagBits& ir) override;
    void UpdateDr(const JtagBits& dr) override;
    void RunTestIdle(uint32_t nMicroseconds) override;

private:
    struct CInstruction;
    static const CInstruction& Decode(uint8_t nCode, bool bIsp);

    JtagBits CaptureIdCode() const;
    JtagBits CaptureBypass() const;
    JtagBits CaptureStatus() const;
    JtagBits CaptureRow() const;
    void EnterIsp();
    void LeaveIsp();
    void StartErase();
    void SelectRow(const JtagBits& dr);
    void ProgramRow(const JtagBits& dr);
    bool Start(uint32_t nMicroseconds);
    void Finish();

    uint32_t m_dwIdCode;
    Rows m_rows;
    uint8_t m_nInstruction = cpld::kIrIdCode;
    bool m_bIsp = false;
    bool m_bError = false;
    int m_nRow = 0;                       // the row register's address
    uint32_t m_dwBusyMicroseconds = 0;    // left of the running erase or program
    int m_nPendingRow = 0;                // the row being programmed, or -1 for an erase
    std::vector<uint8_t> m_pending;       // its data
};
