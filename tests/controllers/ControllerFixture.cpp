/*
 * Implements the controller fixtures: a prompt that replays a list of serial numbers, and helpers
 * that build a simulated unit bench from a scenario or a memory set. Other helpers read back the
 * bench's oracle verdicts, transcript writes and EEPROM bytes. StartWith must run before any other
 * helper, since they all go through m_pBench.
 */
#include "ControllerFixture.h"


#include "sim/UnitOracle.h"
#include "sim/UnitScenarios.h"

bool CScriptedPrompt::AskSerialNumber(long* pnSerialNumber)
{
    // Every call counts in m_nAsked, a cancel included, so tests can tell how often the question
    // came.
    if (size_t(m_nAsked) >= m_anAnswers.size()) {
        ++m_nAsked;
        return false;
    }
    *pnSerialNumber = m_anAnswers[size_t(m_nAsked++)];
    return true;
}

void CBenchUnitTest::StartScenario(const std::string& strScenario, const std::string& strFaults)
{
    StartWith(ScenarioMemories(strScenario), strFaults);
}

void CBenchUnitTest::StartWith(const CUnitMemories& memories, const std::string& strFaults)
{
    CFaultSpec faults;
    std::string strError;
    // A bad fault spec fails the test and returns from the set-up, leaving the previous bench, if
    // any, in place.
    ASSERT_TRUE(ParseFaultSpec(strFaults, &faults, &strError)) << strError;
    m_pPort.reset();  // its device is on the old bench's line
    m_pBench = std::make_unique<CUnitBench>(memories, true, faults);
    // The prompt is attached before the port is built from the bench's platform.
    m_pBench->Platform().m_pPrompt = &m_prompt;
    m_pPort = std::make_unique<CSerialPort>(m_pBench->Platform());
    m_pPort->m_strPortName = UNIT_BENCH_DEFAULT_PORT;
}

CUnitMemories CBenchUnitTest::ScenarioMemories(const std::string& strScenario)
{
    const CUnitScenario* pScenario = FindUnitScenario(strScenario);
    EXPECT_NE(pScenario, nullptr) << strScenario;
    // An unknown scenario is reported as a failed expectation and yields empty memories.
    return pScenario == nullptr ? CUnitMemories() : BuildScenarioMemories(*pScenario);
}

std::string CBenchUnitTest::Oracle(const std::string& strMemory) const
{
    // The first check naming this memory decides the verdict.
    for (const COracleCheck& check : CheckRelease309(m_pBench->Unit().Memories()))
        if (strMemory == check.m_pszMemory)
            return check.m_bHolds ? "ok" : "differs";
    return "no such memory";
}

std::vector<uint64_t> CBenchUnitTest::WriteTimesStartingWith(const std::string& strBytes) const
{
    return m_pBench->Unit().Transcript().InstallerWriteTimesMs(strBytes);
}

size_t CBenchUnitTest::WritesStartingWith(const std::string& strBytes) const
{
    return WriteTimesStartingWith(strBytes).size();
}

std::string CBenchUnitTest::Eeprom(size_t nAddress, size_t nLength)
{
    const std::vector<BYTE>& ab = Memories().Bytes(UM_ATMEGA_EEPROM);
    return std::string(ab.begin() + std::ptrdiff_t(nAddress), ab.begin() + std::ptrdiff_t(nAddress + nLength));
}
