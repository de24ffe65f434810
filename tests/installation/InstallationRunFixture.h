#pragma once
// Whole installation runs against a simulated unit in virtual time, seen as the dialog sees
// them: the status texts in order and the closing message.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InstallerThreadFixture.h"
#include "platform/SerialNumberPrompt.h"
#include "platform/WaitCursor.h"
#include "sim/UnitBench.h"

// Counts the run's busy-cursor calls; fnOnBegin runs on the worker at each Begin.
class CCountingWaitCursor : public CWaitCursor {
public:
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    std::atomic<int> m_nBegun{0};
    std::atomic<int> m_nDepth{0};
    std::atomic<bool> m_bUnbalanced{false};  // an End without its Begin, or nested Begins
    std::function<void(int nBegun)> m_fnOnBegin;
};

class CAnsweringPrompt : public CSerialNumberPrompt {
public:
    bool AskSerialNumber(long* pnSerialNumber) override;
    std::atomic<int> m_nAsked{0};
};

struct CRunSeen {
    std::vector<std::string> m_astrStatus;
    WPARAM m_bAborted = 0;
    LPARAM m_nResult = -1;

    bool Posted(const std::string& strText) const;
    // Whether strFirst was posted before strLater (both posted).
    bool PostedBefore(const std::string& strFirst, const std::string& strLater) const;
};

class CInstallationRunTest : public CInstallerThreadFixture {
protected:
    static std::unique_ptr<CUnitBench> Bench(const std::string& strScenario, const std::string& strFaults = "");
    static std::unique_ptr<CUnitBench> BenchWith(const CUnitMemories& memories, const std::string& strFaults = "");
    // bAbortAtFirstWait presses Abort as the run's first wait-cursor step begins.
    CRunSeen RunOn(CUnitBench& bench, bool bAbortAtFirstWait = false);
    // True when every memory the oracle checks holds the release.
    static bool AllHold(CUnitBench& bench);
    // How many installer writes begin with these bytes.
    static size_t WritesStartingWith(CUnitBench& bench, const std::string& strBytes);

    CCountingWaitCursor m_cursor;
    CAnsweringPrompt m_prompt;
    CInstallerThread* m_pRunning = nullptr;  // the run's thread while RunOn waits for it
};

constexpr char RUN_COMPLETE[] = "Ziduruzer T2v code update complete.";
constexpr char RUN_FULL_PATH[] = "Ziduruzer T2v code requires update";
