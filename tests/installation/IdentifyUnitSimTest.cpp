// The start of the run and the identification against each simulated scenario.
#include <gtest/gtest.h>

#include <algorithm>

#include "InstallerThreadFixture.h"
#include "installation/ThreadMessages.h"
#include "sim/UnitBench.h"

namespace {
const char SEARCHING[] = "Searching for Ziduruzer T2v...";
const char FOUND[] = "Ziduruzer T2v found";
const char NOT_THIS_PRODUCT[] = "***Warning No Ziduruzer T2v found";
const char NO_UNIT[] =
    "Warning : Unable to locate Vivora hardware on any serial port. Check cable connection and try again";

struct CIdentifyCase {
    const char* m_pszScenario;
    const char* m_pszIdentified;  // the text posted after the search
    EUnitProgram m_eLeftRunning;  // what answers once identification is over
    bool m_bZone1On;
};

void PrintTo(const CIdentifyCase& test, std::ostream* pStream)
{
    *pStream << test.m_pszScenario;
}

const CIdentifyCase g_aCases[] = {
    // A unit of this product is powered down and taken into its loader.
    {"current", FOUND, UP_ISP_LOADER, false},
    {"outdated", FOUND, UP_ISP_LOADER, false},
    // Found in its loader: only an application can power the zones down.
    {"blank-motherboard", FOUND, UP_ISP_LOADER, true},
    {"variant-22", FOUND, UP_ISP_LOADER, false},
    {"variant-24", FOUND, UP_ISP_LOADER, false},
    {"no-serial", FOUND, UP_ISP_LOADER, false},
    {"dsp56367", FOUND, UP_ISP_LOADER, false},
    // Refused after the loader was reached.
    {"other-model", NOT_THIS_PRODUCT, UP_ISP_LOADER, false},
    {"no-unit", NO_UNIT, UP_NONE, false},
};

// The run's start up to the end of identification, without the steps after it.
int IdentifyOnly(CScriptedInstallerThread& thread)
{
    thread.m_port.ResetUnitInfo();
    if (thread.IdentifyUnit())
        return 1;
    thread.PostStatus(thread.m_strStatus);
    return 0;
}

class IdentifyUnit : public CInstallerThreadFixture, public ::testing::WithParamInterface<CIdentifyCase> {
protected:
    std::unique_ptr<CUnitBench> Bench(const char* pszScenario)
    {
        std::string strError;
        std::unique_ptr<CUnitBench> pBench = CUnitBench::ForScenario(pszScenario, "", &strError);
        EXPECT_NE(nullptr, pBench) << strError;
        return pBench;
    }

    // The whole run with Abort pressed before it starts, or identification alone.
    std::vector<CReceived> RunOn(CUnitBench& bench, bool bAbortFirst)
    {
        CInstallerThread* pThread = bAbortFirst ? BeginInstallerThread(bench.Platform())
                                                : BeginThreadSuspended<CScriptedInstallerThread>(
                                                      bench.Platform(), CScriptedInstallerThread::RunBody(IdentifyOnly));
        if (pThread == nullptr)
            return {};
        if (bAbortFirst)
            pThread->SetAbort();
        Start(pThread);
        std::vector<CReceived> vecReceived = ReceiveUntilClosing();
        WaitForAllWorkerThreads();
        return vecReceived;
    }
};
}  // namespace

TEST_P(IdentifyUnit, PostsWhatWasFoundAndLeavesTheUnitInItsLoader)
{
    const CIdentifyCase& test = GetParam();
    std::unique_ptr<CUnitBench> pBench = Bench(test.m_pszScenario);
    ASSERT_NE(nullptr, pBench);
    const LPARAM nFound = test.m_pszIdentified == FOUND;
    const std::vector<CReceived> vecExpected = {Status(test.m_pszIdentified), Closing(0, nFound)};
    EXPECT_EQ(vecExpected, RunOn(*pBench, false));
    EXPECT_EQ(test.m_eLeftRunning, pBench->Unit().Running());
    EXPECT_EQ(test.m_bZone1On, pBench->Unit().Power().ZoneOn(1));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, IdentifyUnit, ::testing::ValuesIn(g_aCases), [](const auto& param) {
    std::string strName = param.param.m_pszScenario;
    std::replace(strName.begin(), strName.end(), '-', '_');
    return strName;
});

TEST_F(IdentifyUnit, AbortDuringTheSearchStopsBeforeTheUnitIsTouched)
{
    std::unique_ptr<CUnitBench> pBench = Bench("current");
    ASSERT_NE(nullptr, pBench);
    const std::vector<CReceived> vecExpected = {Status(SEARCHING), Status(FOUND), Closing(1, 0)};
    EXPECT_EQ(vecExpected, RunOn(*pBench, true));
    EXPECT_EQ(UP_APPLICATION, pBench->Unit().Running());
    EXPECT_TRUE(pBench->Unit().Power().ZoneOn(1)) << "no power-off, no loader entry";
}
