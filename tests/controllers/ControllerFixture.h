#pragma once
// The motherboard's programming operations on two kinds of far end, in virtual time: a
// simulated unit of a scenario (memories, oracle, transcript) and a scripted peer for the
// replies a real unit seldom gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "installation/ProgressSink.h"
#include "link/SimPortFixture.h"
#include "link/SerialPort.h"
#include "platform/SerialNumberPrompt.h"
#include "sim/ScriptedPeer.h"
#include "sim/UnitBench.h"

// Answers every question with the next number of its list; cancels once the list is used up.
class CScriptedPrompt : public CSerialNumberPrompt {
public:
    explicit CScriptedPrompt(std::vector<long> anAnswers = {}) : m_anAnswers(std::move(anAnswers)) {}
    bool AskSerialNumber(long* pnSerialNumber) override;
    int m_nAsked = 0;

private:
    std::vector<long> m_anAnswers;
};

class CRecordingProgress final : public CProgCtrl {
public:
    void SetRange(int nLower, int nUpper) override { m_nUpper = nUpper - nLower; }
    void SetPos(int nPos) override { m_nLastPos = nPos; }
    void Show(int nCmdShow) override { m_bShown = nCmdShow != 0; }
    int m_nUpper = -1;
    int m_nLastPos = -1;
    bool m_bShown = false;
};

// A CSerialPort named after a unit's COM port, closed, with a prompt and a progress sink.
class CBenchUnitTest : public ::testing::Test {
protected:
    void StartScenario(const std::string& strScenario, const std::string& strFaults = "");
    void StartWith(const CUnitMemories& memories, const std::string& strFaults = "");
    static CUnitMemories ScenarioMemories(const std::string& strScenario);

    CUnitMemories& Memories() { return m_pBench->Unit().Memories(); }
    // The oracle's verdict on one memory: "ok" or "differs".
    std::string Oracle(const std::string& strMemory) const;
    std::string Transcript() const { return m_pBench->Unit().Transcript().Text(); }
    // How many installer writes in the transcript begin with these bytes.
    size_t WritesStartingWith(const std::string& strBytes) const;
    // When each of those writes began, in whole simulated milliseconds.
    std::vector<uint64_t> WriteTimesStartingWith(const std::string& strBytes) const;
    // The EEPROM bytes from nAddress on.
    std::string Eeprom(size_t nAddress, size_t nLength);
    uint64_t NowMs() { return m_pBench->Clock().NowMs(); }

    std::unique_ptr<CUnitBench> m_pBench;
    std::unique_ptr<CSerialPort> m_pPort;
    CScriptedPrompt m_prompt;
    CRecordingProgress m_progress;
    std::string m_strStatus;
};

// A CSerialPort open at 19200 bit/s on a scripted peer.
class CScriptedUnitTest : public CSimPortTest {
protected:
    std::string Received() const { return m_unit.Received(); }
};
