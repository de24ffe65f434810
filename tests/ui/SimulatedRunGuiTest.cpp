// The real main dialog and the real run against the in-process simulated unit: the licence
// accepted, the run's status texts on the status line, and the results dialog at its end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <memory>

#include "InstallerDlgFixture.h"
#include "sim/UnitBench.h"
#include "ui/Resource.h"

namespace {

const char* const SEARCHING_TEXT = "Searching for Ziduruzer T2v...";
const char* const NOT_LOCATED_TEXT =
    "Warning : Unable to locate Vivora hardware on any serial port. Check cable connection and try again";
const char* const COMPLETE_TEXT = "Ziduruzer T2v code update complete.";
const char* const SUCCESS_HEADLINE = "Firmware install completed successfully!";
const char* const FAILURE_HEADLINE = "Firmware install failed! Please try again.";
// Posted after the run's last abort check; the verification behind it and the final steps
// cannot stop, so an Abort pressed from here on leaves a run that completes.
const char* const LAST_ABORTABLE_NOTE = "Verifying video processor uC FLASH...Please Wait";

// Every text the status line shows, in order, looked at before each event the user-interface
// thread handles, so none is missed however fast the run posts; whether the busy cursor was
// ever up; and, once, an action the first time the line reads a given text, before anything
// behind that text is handled.
class CStatusLineWatch final : public QObject {
public:
    CStatusLineWatch(std::function<QString()> fnLine, QString strTrigger = QString(),
                     std::function<void()> fnAct = nullptr)
        : m_fnLine(std::move(fnLine)), m_strTrigger(std::move(strTrigger)), m_fnAct(std::move(fnAct))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    QStringList m_lstShown;
    QStringList m_lstShownSinceAction;  // from the moment right after the action
    bool m_bWaitCursorShown = false;

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        Note(m_fnLine());
        m_bWaitCursorShown = m_bWaitCursorShown || QGuiApplication::overrideCursor() != nullptr;
        if (m_fnAct && m_lstShownSinceAction.isEmpty() && m_fnLine() == m_strTrigger) {
            m_fnAct();
            m_lstShownSinceAction.append(m_fnLine());
        }
        return false;
    }

private:
    void Note(const QString& strLine)
    {
        if (m_lstShown.isEmpty() || m_lstShown.back() != strLine)
            m_lstShown.append(strLine);
        if (!m_lstShownSinceAction.isEmpty() && m_lstShownSinceAction.back() != strLine)
            m_lstShownSinceAction.append(strLine);
    }

    std::function<QString()> m_fnLine;
    QString m_strTrigger;
    std::function<void()> m_fnAct;
};

// The bench's clock, but the computer's local time, which only the run's last steps read (to
// set the unit's clock), waits for the gate: the run cannot end before the test has acted.
class CLocalTimeAfterGate final : public CClock {
public:
    CLocalTimeAfterGate(CClock& clock, CGate& gate) : m_clock(clock), m_gate(gate) {}
    uint64_t NowMs() override { return m_clock.NowMs(); }
    void Sleep(DWORD nMilliseconds) override { m_clock.Sleep(nMilliseconds); }
    std::tm LocalTime() override
    {
        m_gate.Wait();
        return m_clock.LocalTime();
    }

private:
    CClock& m_clock;
    CGate& m_gate;
};

class SimulatedRunTest : public MainDialogTest {
protected:
    ~SimulatedRunTest() override { EndRuns(); }

    // The unit of strScenario behind COM3 and the real dialog, with real runs, on it.
    void OpenOn(const std::string& strScenario)
    {
        std::string strError;
        m_pBench = CUnitBench::ForScenario(strScenario, "", &strError);
        ASSERT_TRUE(m_pBench) << strError;
        m_pDlg = std::make_unique<CInstallerDlg>(m_pBench->Platform());
        ShowDialog(*m_pDlg, m_pBench->Platform());
    }

    // Install, I Accept, and the results recorded and left with OK.
    void RunToTheResults(CResultsSeen* pSeen)
    {
        AnswerLicence(PressButton(IDOK), [this, pSeen] { AnswerResults(pSeen, IDOK, nullptr, RUN_GIVE_UP_MS); });
        ClickInstall();
        ASSERT_TRUE(WaitForRun([pSeen] { return pSeen->bSeen; }));
    }

    std::function<QString()> LineReader() const
    {
        return [this] { return StatusLine(); };
    }

    std::unique_ptr<CUnitBench> m_pBench;
    std::unique_ptr<CInstallerDlg> m_pDlg;
    CGate m_actedGate;
    std::unique_ptr<CClock> m_pGatedClock;
};

struct CRunEnd {
    const char* pszScenario;
    bool bPass;
    const char* pszHeadline;
    const char* pszText;
    bool bWaitCursorShown;  // the run has steps that show it
};

void PrintTo(const CRunEnd& end, std::ostream* pOut)
{
    *pOut << end.pszScenario;
}

class SimulatedRunEndTest : public SimulatedRunTest, public testing::WithParamInterface<CRunEnd> {};

TEST_P(SimulatedRunEndTest, ResultsShowHowTheRunEnded)
{
    const CRunEnd& end = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenOn(end.pszScenario));
    CStatusLineWatch watch(LineReader());
    CResultsSeen seen;
    RunToTheResults(&seen);
    EXPECT_EQ(seen.bPassIcon, end.bPass);
    EXPECT_EQ(seen.bFailIcon, !end.bPass);
    EXPECT_EQ(seen.strHeadline, QString::fromUtf8(end.pszHeadline));
    EXPECT_EQ(seen.strText, QString::fromUtf8(end.pszText));
    EXPECT_EQ(seen.bRetryEnabled, !end.bPass);
    EXPECT_EQ(watch.m_bWaitCursorShown, end.bWaitCursorShown);
    EXPECT_FALSE(seen.bWaitCursorMeanwhile);
    ASSERT_GE(watch.m_lstShown.size(), 3);
    EXPECT_EQ(watch.m_lstShown.at(1), QString::fromUtf8(SEARCHING_TEXT));
    EXPECT_EQ(watch.m_lstShown.back(), QString::fromUtf8(end.pszText));
    EXPECT_TRUE(IsEnabled(IDC_INSTALL));
    EXPECT_FALSE(IsEnabled(IDC_ABORT));
}

// The completed case needs the whole run: until it is in place a "current" unit ends the run
// at its identification.
INSTANTIATE_TEST_SUITE_P(Scenarios, SimulatedRunEndTest,
                         testing::Values(CRunEnd{"no-unit", false, FAILURE_HEADLINE, NOT_LOCATED_TEXT, false},
                                         CRunEnd{"current", true, SUCCESS_HEADLINE, COMPLETE_TEXT, true}),
                         [](const testing::TestParamInfo<CRunEnd>& run) {
                             return std::string(run.param.bPass ? "Completed" : "Failed");
                         });

// Abort pressed once the run is past its last abort check: "Aborting..." at once and for the
// rest of the run, which completes, so the results carry the success with the abort's text.
TEST_F(SimulatedRunTest, AbortPressedAfterTheLastCheckShowsAbortingAndACompletedRun)
{
    ASSERT_NO_FATAL_FAILURE(OpenOn("current"));
    m_pGatedClock = std::make_unique<CLocalTimeAfterGate>(m_pBench->Clock(), m_actedGate);
    m_pBench->Platform().m_pClock = m_pGatedClock.get();
    CStatusLineWatch watch(LineReader(), QString::fromUtf8(LAST_ABORTABLE_NOTE), [this] {
        m_pDlg->DlgItem<QPushButton>(IDC_ABORT)->click();
        m_actedGate.Open();
    });
    CResultsSeen seen;
    RunToTheResults(&seen);
    const QStringList lstAfterAbort = {QStringLiteral("Aborting..."), QStringLiteral("Installation aborted by user")};
    EXPECT_EQ(watch.m_lstShownSinceAction, lstAfterAbort);
    EXPECT_TRUE(seen.bPassIcon);
    EXPECT_FALSE(seen.bFailIcon);
    EXPECT_EQ(seen.strHeadline, QString::fromUtf8(SUCCESS_HEADLINE));
    EXPECT_EQ(seen.strText, QStringLiteral("Installation aborted by user"));
    EXPECT_FALSE(seen.bRetryEnabled);
    EXPECT_FALSE(seen.bWaitCursorMeanwhile);
}

}  // namespace
