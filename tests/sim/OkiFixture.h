#pragma once
// The installer's side of the video board's boot loader on a simulated unit: the debug
// interpreter at the programming speed, the hand-over pass, the boot loader's flash
// commands through the pass-through, each as the installer's exchanges make them.
#include <string>
#include <vector>

#include "UnitBenchFixture.h"
#include "sim/OkiFlashLayout.h"

class COkiBench {
public:
    explicit COkiBench(const std::string& strScenario, const std::string& strFaults = "");
    explicit COkiBench(const CUnitMemories& memories, const std::string& strFaults = "");
    CSerialPort& Port() { return m_port; }
    CUnit& Unit() { return m_pBench->Unit(); }
    const std::vector<BYTE>& Flash(EUnitMemory eFlash) { return Unit().Memories().Bytes(eFlash); }
    uint64_t NowMs() { return m_port.NowMs(); }
    // The unit works on for nMs with no installer call to move the clock.
    void Idle(uint64_t nMs) { m_pBench->Wait(nMs); }

    // The application at 115200, then its debug interpreter.
    void EnterDebug();
    // "dx": the application back at its own 19200.
    void LeaveDebug();
    // "dwbv1", "dwav0", "dwdv0", each acknowledged.
    bool SetUp();
    // WriteToVOVAndWaitFor; the reply as it came.
    std::string Ask(const std::string& strCommand, UINT nTimeout, int nReplySize, int bSkipNewline, int nRetries);
    bool Wait(const std::string& strCommand, UINT nTimeout = 50);
    // "dwwvb;", "dwwvV;" (and a line more when the banner is not whole); ParseBootBanner's verdict.
    bool ReadBanner(std::string* pstrBanner = nullptr);
    // "dR3", "dR0", "dR4", then "dwwvb;" written until the prompt comes; the replies collected.
    std::string ResetSequence();
    // Written straight, the reply collected until it ends a line of 3 bytes or more.
    std::string WriteAndCollect(const std::string& strBytes, UINT nTimeout);
    // The installer's hand-over pass: set-up, banner, and with bReset the reset and banner again.
    bool HandOver(bool bReset);
    // As ConnectOKIBootLoader goes on from the debug interpreter: the boot loader found as
    // it is, or by hand-over passes with the reset sequence.
    bool Connect();
    // The four register reads of DetectOKIImageVariant and its verdict; the replies in pastrReplies.
    bool ReadsVariant24(std::string (*pastrReplies)[4] = nullptr);
    // "dwwvB;" and the prompt waited for as the installer starts the new boot loader of a
    // GF9452 board; the banner asked for then.
    std::string StartNewLoader();

    // Boot loader commands through the pass-through.
    std::string PassAsk(const std::string& strCommand, UINT nTimeout, int nReplySize);
    bool PassWait(const std::string& strCommand, UINT nTimeout);
    // The header letter, ';', the data, its link checksum: SendFrame's verdict.
    bool SendDataFrame(char cHeader, const std::vector<BYTE>& abData, bool bSpoilChecksum = false);
    // 'w' or 'W' frames.
    bool SendBlockFrame(bool bExternal, const std::vector<BYTE>& abData, bool bSpoilChecksum = false)
    {
        return SendDataFrame(bExternal ? 'W' : 'w', abData, bSpoilChecksum);
    }
    // A block as the installer programs one: select, check the number, compare checksums,
    // then up to three times prepare, frame and program.
    enum EBlockResult { BLOCK_FAILED, BLOCK_SKIPPED, BLOCK_WRITTEN };
    EBlockResult ProgramBlock(bool bExternal, int nBlock, const std::vector<BYTE>& abData);
    std::vector<BYTE> Block(bool bExternal, int nBlock);

private:
    std::unique_ptr<CUnitBench> m_pBench;
    CSerialPort m_port;
};

// What the unit sends on the bench port within nMs of writing strBytes.
std::string RawExchange(COkiBench& bench, const std::string& strBytes, uint64_t nMs);
std::vector<BYTE> SeededBytes(size_t nLength, uint32_t dwSeed);
