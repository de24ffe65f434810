/*
 * Builds simulated benches for tests in two ways. CBenchPort wraps a scenario's bench in the
 * installer's CSerialPort, reopened on the default bench port, and reports failure by exception
 * because it works inside a constructor. CUnitBenchTest opens a raw device on the bench at 19200
 * bit/s with normal reads, from a named scenario or from given memories. Its Collect and Exchange
 * then talk to the unit in the bench's virtual time.
 */
#include "UnitBenchFixture.h"

#include <stdexcept>

namespace {
constexpr CCommTimeouts kNormalReads{1, 1, 5, 1, 5};
}  // namespace

CBenchPort::CBenchPort(const std::string& strScenario, const std::string& strFaults)
{
    std::string strError;
    m_pBench = CUnitBench::ForScenario(strScenario, strFaults, &strError);
    // A constructor cannot use ASSERT_*, so a failure becomes an exception carrying the bench's
    // error text, which gtest reports as a failed test.
    if (!m_pBench)
        throw std::invalid_argument(strError);
    m_pPort = std::make_unique<CSerialPort>(m_pBench->Platform());
    m_pPort->m_strPortName = UNIT_BENCH_DEFAULT_PORT;
    if (!m_pPort->ReopenPort(&strError))
        throw std::runtime_error(strError);
}

void CUnitBenchTest::StartScenario(const std::string& strScenario, const std::string& strFaults)
{
    std::string strError;
    m_pBench = CUnitBench::ForScenario(strScenario, strFaults, &strError);
    ASSERT_TRUE(m_pBench) << strError;
    m_pDevice = m_pBench->Platform().m_pDevices->Open(UNIT_BENCH_DEFAULT_PORT);
    ASSERT_TRUE(m_pDevice);
    m_pDevice->SetTimeouts(kNormalReads);
    SetBaud(19200);
}

void CUnitBenchTest::StartWith(const CUnitMemories& memories)
{
    m_pBench = std::make_unique<CUnitBench>(memories, true);
    m_pDevice = m_pBench->Platform().m_pDevices->Open(UNIT_BENCH_DEFAULT_PORT);
    ASSERT_TRUE(m_pDevice);
    m_pDevice->SetTimeouts(kNormalReads);
    SetBaud(19200);
}

CUnitMemories CUnitBenchTest::ScenarioMemories(const std::string& strScenario)
{
    const CUnitScenario* pScenario = FindUnitScenario(strScenario);
    EXPECT_NE(pScenario, nullptr) << strScenario;
    // An unknown scenario fails the test through EXPECT, but returns empty memories so the caller
    // still gets a value.
    return pScenario == nullptr ? CUnitMemories() : BuildScenarioMemories(*pScenario);
}

void CUnitBenchTest::SetBaud(DWORD dwBaud)
{
    CLineSettings settings;
    // Only the speed changes; the other line settings are written back as read.
    m_pDevice->GetLineSettings(settings);
    settings.m_dwBaudRate = dwBaud;
    m_pDevice->SetLineSettings(settings);
}

void CUnitBenchTest::Write(const std::string& strBytes)
{
    DWORD nWritten = 0;
    ASSERT_TRUE(m_pDevice->Write(strBytes.data(), DWORD(strBytes.size()), &nWritten));
}

std::string CUnitBenchTest::Collect(uint64_t nMs)
{
    const uint64_t nEnd = NowMs() + nMs;
    std::string strGot;
    // The loop ends only when the bench clock passes nEnd, never when data stops, so Exchange
    // always spends its full nMs (50 ms by default) and returns everything that arrived in that
    // span.
    while (NowMs() < nEnd) {
        char ac[64];
        DWORD nRead = 0;
        m_pDevice->Read(ac, sizeof ac, &nRead);
        strGot.append(ac, nRead);
    }
    return strGot;
}

std::string CUnitBenchTest::Exchange(const std::string& strBytes, uint64_t nMs)
{
    Write(strBytes);
    return Collect(nMs);
}
