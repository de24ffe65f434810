// The main dialog driven as a user would, with runs whose bodies the tests supply.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <thread>

#include "GuiFixture.h"
#include "InstallerDlgFixture.h"
#include "StatusTextCounter.h"
#include "installation/ProgressSink.h"
#include "ui/AboutDlg.h"
#include "ui/Resource.h"

namespace {

const char* const VERSION_TEXT = "Ziduruzer T2v Installer Version 3.09";
const char* const COMPLETE_TEXT = "Ziduruzer T2v code update complete.";
const char* const NOT_FOUND_TEXT = "***Warning No Ziduruzer T2v found";
const char* const SUCCESS_HEADLINE = "Firmware install completed successfully!";
const char* const FAILURE_HEADLINE = "Firmware install failed! Please try again.";
const char* const EULA_REFUSED = "You must agree to the EULA in order to install the firmware upgrade.";
const char* const STILL_PROGRAMMING =
    "Programming still in progress, to exit press abort and wait for the current step to complete.";

// The idle state before any click: the caption, Install enabled and Abort disabled, an empty
// status line, and the instruction text compared in full, so any change to its wording must also
// change this test.
TEST_F(InstallerDlgTest, StartsIdleWithCaptionAndInstructions)
{
    EXPECT_EQ(m_dlg.windowTitle(), QString::fromUtf8(VERSION_TEXT));
    EXPECT_TRUE(IsEnabled(IDC_INSTALL));
    EXPECT_FALSE(IsEnabled(IDC_ABORT));
    EXPECT_EQ(StatusLine(), QString());
    const QString strExpected = QStringLiteral(
        "Installation takes 15 to 40 minutes depending on version being overwritten.\n\n"
        "1. Save user settings in the setup menu.\n"
        "2. Load factory defaults in the setup menu.\n"
        "3. Turn off all connected sources and TV/projector.\n"
        "4. Connect your computer to the processor via the 9-pin RS-232 port.\n"
        "5. Click on \"Install Upgrade Now\". If installation fails, click on \"Install Upgrade Now\" again.\n"
        "6. When installation is complete, turn on the processor and load user settings. Check time and day "
        "settings.\n\n"
        "Do not turn anything on while software is loading. The processor will turn itself on and off "
        "during installation - do not press any buttons.\n\n"
        "Installation cannot be aborted while the video processor is programmed.");
    EXPECT_EQ(m_dlg.DlgItem<QPlainTextEdit>(IDC_INSTRUCTIONS)->toPlainText(), strExpected);
}

// A worked number for the size check: with a 13-pixel dialog font the instructions must measure 13
// * 13 / 10 = 16 pixels, because integer division drops the remainder of 16.9.
TEST_F(InstallerDlgTest, InstructionsAreBoldAndLargerByThreeTenths)
{
    const QFont dialogFont = m_dlg.font();
    const QFont font = m_dlg.GetDlgItem(IDC_INSTRUCTIONS)->font();
    EXPECT_EQ(int(font.weight()), int(dialogFont.weight()) | 700);
    EXPECT_EQ(QFontInfo(font).pixelSize(), QFontInfo(dialogFont).pixelSize() * 13 / 10);
}

// Pairs a readable name for SCOPED_TRACE with an action applied to a dialog. The same shape serves
// both for refusing the licence and for trying to leave during a run.
struct CRefusal {
    const char* pszName;
    DialogAction fnAnswer;
};

// Cancel, Enter and Escape on the licence dialog must each count as a refusal. Each one leads to
// the EULA message under the application's name, starts no thread, and leaves Install enabled and
// Abort disabled.
TEST_F(InstallerDlgTest, RefusedLicenceStartsNoRun)
{
    const CRefusal refusals[] = {{"Cancel", PressButton(IDCANCEL)},
                                 {"Enter", PressKey(Qt::Key_Return)},
                                 {"Escape", PressKey(Qt::Key_Escape)}};
    for (const CRefusal& refusal : refusals) {
        SCOPED_TRACE(refusal.pszName);
        CSeenMessageBox seen;
        // The second callable captures the message box that follows the refused licence into seen,
        // so its text and caption can be checked after the click returns.
        AnswerLicence(refusal.fnAnswer, [&seen] { AnswerNextMessageBox(&seen); });
        ClickInstall();
        EXPECT_EQ(seen.strText, QString::fromUtf8(EULA_REFUSED));
        EXPECT_EQ(seen.strCaption, QCoreApplication::applicationName());
        // m_nThreadsBegun counts the runs the dialog started. Zero proves that the refusal stops
        // before any worker thread exists.
        EXPECT_EQ(m_dlg.m_nThreadsBegun, 0);
        EXPECT_TRUE(IsEnabled(IDC_INSTALL));
        EXPECT_FALSE(IsEnabled(IDC_ABORT));
    }
}

// m_bFailThreadCreation makes the dialog's attempt to start the worker fail. The dialog must
// report that in a message box and fall back to the idle button state rather than stay in the
// running state.
TEST_F(InstallerDlgTest, ThreadCreationFailureLeavesTheDialogIdle)
{
    m_dlg.m_bFailThreadCreation = true;
    CSeenMessageBox seen;
    AnswerLicence(PressButton(IDOK), [&seen] { AnswerNextMessageBox(&seen); });
    ClickInstall();
    EXPECT_EQ(seen.strText, QStringLiteral("Error! Thread creation failed"));
    EXPECT_TRUE(IsEnabled(IDC_INSTALL));
    EXPECT_FALSE(IsEnabled(IDC_ABORT));
}

// One scripted run: the status texts its body posts, the value its body returns (1 or 0 here), and
// the icon and headline the results dialog must then show. vecStatus must not be empty, since the
// test reads back() from it.
struct CRunCase {
    const char* pszName;
    std::vector<std::string> vecStatus;  // posted in this order
    int nResult;
    bool bPass;
    const char* pszHeadline;
};

TEST_F(InstallerDlgTest, EndOfARunOpensTheResultsWithTheLastStatus)
{
    const CRunCase cases[] = {
        {"completed", {"Searching for Ziduruzer T2v...", COMPLETE_TEXT}, 1, true, SUCCESS_HEADLINE},
        {"failed", {"Searching for Ziduruzer T2v...", NOT_FOUND_TEXT}, 0, false, FAILURE_HEADLINE},
    };
    for (const CRunCase& run : cases) {
        SCOPED_TRACE(run.pszName);
        // m_fnRun is the body the dialog's worker thread executes. The lambda holds run by
        // reference, which stays valid because run lives for the whole loop iteration. Its return
        // value is the run's result: 1 gives the pass icon and success headline, and 0 gives the
        // fail icon and failure headline.
        m_dlg.m_fnRun = [&run](CScriptedInstallerThread& thread) {
            for (const std::string& strStatus : run.vecStatus)
                thread.PostStatus(strStatus);
            return run.nResult;
        };
        CResultsSeen seen;
        AnswerLicence(PressButton(IDOK), [&] { AnswerResults(&seen, IDOK); });
        ClickInstall();
        // Read straight after the click, this shows that starting a run switches the buttons:
        // Install is disabled and Abort is enabled.
        EXPECT_FALSE(IsEnabled(IDC_INSTALL));
        EXPECT_TRUE(IsEnabled(IDC_ABORT));
        // ASSERT rather than EXPECT, so a results dialog that never opens ends this case instead
        // of comparing the empty fields of seen.
        ASSERT_TRUE(WaitFor([&seen] { return seen.bSeen; }));
        const QString strLast = QString::fromStdString(run.vecStatus.back());
        EXPECT_EQ(seen.bPassIcon, run.bPass);
        EXPECT_EQ(seen.bFailIcon, !run.bPass);
        EXPECT_EQ(seen.strHeadline, QString::fromUtf8(run.pszHeadline));
        EXPECT_EQ(seen.strText, strLast);
        EXPECT_EQ(seen.bRetryEnabled, !run.bPass);
        // strStatusLineMeanwhile is the status line as it read while the results dialog was open.
        // Matching the last posted text shows that every status message was handled before the end
        // of the run opened the results.
        EXPECT_EQ(seen.strStatusLineMeanwhile, strLast);
        EXPECT_TRUE(IsEnabled(IDC_INSTALL));
        EXPECT_FALSE(IsEnabled(IDC_ABORT));
    }
}

// The run posts a step, waits for the test to press Abort, posts another step and a
// progress position behind it, then completes.
TEST_F(InstallerDlgTest, AbortShowsAbortingAtOnceAndUntilTheRunEnds)
{
    // Each gate holds the worker at a fixed point (Wait) until the test releases it (Open). This
    // lets the test act between the run's steps.
    CGate abortPressed;
    CGate lastStepSeen;
    m_dlg.m_fnRun = [&](CScriptedInstallerThread& thread) {
        thread.PostStatus("Step one");
        abortPressed.Wait();
        thread.PostStatus("Step two");
        // The worker drives the progress bar through the handle the thread was given. Position 42
        // lies inside 0..100, so clamping plays no part here.
        CThreadedProgressCtrl progress(thread.m_pProgressCtrl);
        progress.SetRange(0, 100);
        progress.SetPos(42);
        lastStepSeen.Wait();
        return 1;
    };
    AnswerLicence(PressButton(IDOK));
    ClickInstall();
    ASSERT_TRUE(WaitFor([this] { return StatusLine() == QStringLiteral("Step one"); }));
    QTest::mouseClick(m_dlg.DlgItem<QPushButton>(IDC_ABORT), Qt::LeftButton);
    // Checked with no wait at all: pressing Abort must put "Aborting..." on the status line
    // immediately, while the worker is still held at its gate.
    EXPECT_EQ(StatusLine(), QStringLiteral("Aborting..."));
    abortPressed.Open();
    auto* pProgress = m_dlg.DlgItem<QProgressBar>(IDC_PROGRESS);
    // "Step two" was posted before the progress position, and messages are handled in posting
    // order. Once the bar reads 42, "Step two" has therefore been handled, and a status line still
    // showing "Aborting..." proves that status texts after an abort are not displayed.
    ASSERT_TRUE(WaitFor([pProgress] { return pProgress->value() == 42; }));
    EXPECT_EQ(StatusLine(), QStringLiteral("Aborting..."));
    CResultsSeen seen;
    // The results handler is armed before the last gate opens, so the dialog is answered whenever
    // the run's end brings it up.
    AnswerResults(&seen, IDOK);
    lastStepSeen.Open();
    ASSERT_TRUE(WaitFor([&seen] { return seen.bSeen; }));
    EXPECT_TRUE(seen.bPassIcon);
    EXPECT_EQ(seen.strHeadline, QString::fromUtf8(SUCCESS_HEADLINE));
    // After an abort the results show the abort message instead of the last status. Because the
    // body still returned 1, the pass icon and success headline remain, and Retry stays disabled.
    EXPECT_EQ(seen.strText, QStringLiteral("Installation aborted by user"));
    EXPECT_FALSE(seen.bRetryEnabled);
}

// The answers nest: the first results are answered with Retry, which must bring up the licence
// again. The licence is accepted, and the second results are answered with OK. The count of 2
// proves that Retry started a second worker.
TEST_F(InstallerDlgTest, RetryAsksForTheLicenceAgainAndStartsANewRun)
{
    m_dlg.m_fnRun = [](CScriptedInstallerThread& thread) {
        thread.PostStatus(NOT_FOUND_TEXT);
        return 0;
    };
    CResultsSeen first;
    CResultsSeen second;
    AnswerLicence(PressButton(IDOK), [&] {
        AnswerResults(&first, IDC_RETRY, [&] {
            AnswerLicence(PressButton(IDOK), [&] { AnswerResults(&second, IDOK); });
        });
    });
    ClickInstall();
    ASSERT_TRUE(WaitFor([&second] { return second.bSeen; }));
    EXPECT_EQ(m_dlg.m_nThreadsBegun, 2);
    EXPECT_EQ(second.strText, QString::fromUtf8(NOT_FOUND_TEXT));
}

// Aborting belongs to one run: the next run's status texts are shown again.
TEST_F(InstallerDlgTest, RunAfterAnAbortedOneShowsItsOwnStatus)
{
    CGate abortPressed;
    CGate secondRunSeen;
    std::atomic<int> nRun{0};
    // Only the first run waits for the gate and returns 0. nRun is atomic because each run's body
    // executes on a worker thread.
    m_dlg.m_fnRun = [&](CScriptedInstallerThread& thread) {
        if (++nRun == 1) {
            abortPressed.Wait();
            return 0;
        }
        thread.PostStatus("Second run");
        secondRunSeen.Wait();
        return 1;
    };
    CResultsSeen first;
    CResultsSeen second;
    AnswerLicence(PressButton(IDOK));
    ClickInstall();
    // Abort is clicked while the first run is held at its gate, so the abort belongs to that run
    // alone.
    QTest::mouseClick(m_dlg.DlgItem<QPushButton>(IDC_ABORT), Qt::LeftButton);
    // Retry on the first run's results reopens the licence. Accepting it starts the second run,
    // whose results are answered separately below.
    AnswerResults(&first, IDC_RETRY, [&] { AnswerLicence(PressButton(IDOK)); });
    abortPressed.Open();
    // "Second run" reaching the status line shows that the aborting state was cleared when the new
    // run began.
    ASSERT_TRUE(WaitFor([this] { return StatusLine() == QStringLiteral("Second run"); }));
    AnswerResults(&second, IDOK);
    secondRunSeen.Open();
    ASSERT_TRUE(WaitFor([&second] { return second.bSeen; }));
    EXPECT_EQ(first.strText, QStringLiteral("Installation aborted by user"));
    EXPECT_EQ(second.strText, QStringLiteral("Second run"));
}

// A body returning 0 at once leaves Retry enabled. Refusing the licence on the retry must leave
// one thread begun and the idle button state.
TEST_F(InstallerDlgTest, RetryWithTheLicenceRefusedStaysIdle)
{
    m_dlg.m_fnRun = [](CScriptedInstallerThread&) { return 0; };
    CResultsSeen results;
    CSeenMessageBox refusal;
    AnswerLicence(PressButton(IDOK), [&] {
        AnswerResults(&results, IDC_RETRY, [&] {
            AnswerLicence(PressButton(IDCANCEL), [&] { AnswerNextMessageBox(&refusal); });
        });
    });
    ClickInstall();
    ASSERT_TRUE(WaitFor([&refusal] { return refusal.bSeen; }));
    EXPECT_EQ(m_dlg.m_nThreadsBegun, 1);
    EXPECT_TRUE(IsEnabled(IDC_INSTALL));
    EXPECT_FALSE(IsEnabled(IDC_ABORT));
}

// Closing the window, Enter and Escape during a run: the warning, and the run goes on.
TEST_F(InstallerDlgTest, NoWayOutWhileARunIsInProgress)
{
    const CRefusal exits[] = {{"close box", CloseBox()},
                              {"Escape", PressKey(Qt::Key_Escape)},
                              {"Enter", PressKey(Qt::Key_Return)}};
    // The run is held open at runMayEnd while all three exits are tried against the same run.
    CGate runMayEnd;
    m_dlg.m_fnRun = [&runMayEnd](CScriptedInstallerThread& thread) {
        thread.PostStatus("Working");
        runMayEnd.Wait();
        return 1;
    };
    AnswerLicence(PressButton(IDOK));
    ClickInstall();
    ASSERT_TRUE(WaitFor([this] { return StatusLine() == QStringLiteral("Working"); }));
    for (const CRefusal& exit : exits) {
        SCOPED_TRACE(exit.pszName);
        // Enter from the instructions, not from a focused button that it would press.
        m_dlg.GetDlgItem(IDC_INSTRUCTIONS)->setFocus();
        CSeenMessageBox seen;
        AnswerNextMessageBox(&seen, &m_dlg);
        exit.fnAnswer(m_dlg);
        // During a run the warning carries the caption "Error", not the application name used by
        // the licence refusal. The dialog stays visible with Abort enabled, showing that the run
        // was not interrupted.
        EXPECT_EQ(seen.strText, QString::fromUtf8(STILL_PROGRAMMING));
        EXPECT_EQ(seen.strCaption, QStringLiteral("Error"));
        EXPECT_TRUE(m_dlg.isVisible());
        EXPECT_TRUE(IsEnabled(IDC_ABORT));
    }
    CResultsSeen results;
    AnswerResults(&results, IDOK);
    runMayEnd.Open();
    ASSERT_TRUE(WaitFor([&results] { return results.bSeen; }));
    // Answering the results with OK after the run does not close the main dialog.
    EXPECT_TRUE(m_dlg.isVisible());
}

// When idle, Escape closes the dialog with IDCANCEL, unlike during a run.
TEST_F(InstallerDlgTest, EscapeWhenIdleEndsTheDialog)
{
    PressKey(Qt::Key_Escape)(m_dlg);
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.result(), IDCANCEL);
}

// Two status texts and then the end of the run: the second text is on the status line
// before the results dialog opens, and every status text is freed once.
TEST_F(InstallerDlgTest, StatusTextsArriveInOrderBeforeTheResults)
{
    // Fifty texts are posted back to back before the body returns 1. Only "Step 50" may be on the
    // status line when the results open, so every status message must be handled before the
    // end-of-run one.
    m_dlg.m_fnRun = [](CScriptedInstallerThread& thread) {
        for (int n = 1; n <= 50; ++n)
            thread.PostStatus("Step " + std::to_string(n));
        return 1;
    };
    CResultsSeen seen;
    AnswerLicence(PressButton(IDOK), [&] { AnswerResults(&seen, IDOK); });
    ClickInstall();
    ASSERT_TRUE(WaitFor([&seen] { return seen.bSeen; }));
    EXPECT_EQ(seen.strStatusLineMeanwhile, QStringLiteral("Step 50"));
    EXPECT_EQ(seen.strText, QStringLiteral("Step 50"));
}

// Each status text goes on the heap and travels as the wParam of UM_UPDATE_DATA_MSG to the
// user-interface thread, which is then responsible for deleting it. The count is still zero after
// join because this thread, the one that handles messages, has run no events yet. Two texts with
// the same content must both be deleted.
TEST_F(InstallerDlgTest, EachStatusTextIsShownAndFreedOnce)
{
    std::atomic<int> nDeleted{0};
    std::thread worker([&nDeleted] {
        for (int n = 0; n < 2; ++n) {
            auto* pStatus = new CCountedStatus("Same text", &nDeleted);
            PostThreadMessage(g_dwUIThreadId, UM_UPDATE_DATA_MSG, reinterpret_cast<WPARAM>(pStatus), 0);
        }
    });
    worker.join();
    EXPECT_EQ(nDeleted, 0);
    ASSERT_TRUE(WaitFor([&nDeleted] { return nDeleted == 2; }));
    EXPECT_EQ(StatusLine(), QStringLiteral("Same text"));
}

// The range is 10..20. Position 15 is shown as given, 99 clamps to the maximum of 20, and 3 clamps
// to the minimum of 10. Each wait sees the newest value because messages are handled in order.
TEST_F(InstallerDlgTest, ProgressBarFollowsRangeAndPositionAndClampsToTheRange)
{
    auto* pProgress = m_dlg.DlgItem<QProgressBar>(IDC_PROGRESS);
    CThreadedProgressCtrl progress(m_dlg.ProgressWindow());
    progress.SetRange(10, 20);
    progress.SetPos(15);
    ASSERT_TRUE(WaitFor([pProgress] { return pProgress->value() == 15; }));
    EXPECT_EQ(pProgress->minimum(), 10);
    EXPECT_EQ(pProgress->maximum(), 20);
    progress.SetPos(99);
    ASSERT_TRUE(WaitFor([pProgress] { return pProgress->value() == 20; }));
    progress.SetPos(3);
    ASSERT_TRUE(WaitFor([pProgress] { return pProgress->value() == 10; }));
}

TEST_F(InstallerDlgTest, ShowWindowMessageShowsAndHidesOnlyALiveWindow)
{
    QWidget* pProgress = m_dlg.GetDlgItem(IDC_PROGRESS);
    CThreadedProgressCtrl progress(m_dlg.ProgressWindow());
    // Show(0) hides the bar and Show(1) shows it again.
    progress.Show(0);
    ASSERT_TRUE(WaitFor([pProgress] { return pProgress->isHidden(); }));
    progress.Show(1);
    ASSERT_TRUE(WaitFor([pProgress] { return !pProgress->isHidden(); }));

    // A widget whose window handle is gone: the message must not reach it.
    QWidget orphan(&m_dlg);
    // The orphan starts hidden, so a Show(1) that wrongly reached it would be visible in the
    // result.
    orphan.hide();
    HWND hDead = nullptr;
    {
        // The wrapper's handle is recorded, then destroyed at the end of the block, leaving hDead
        // as a handle with no live window.
        CWidgetWindow window(&orphan);
        hDead = window.m_hWnd;
    }
    CThreadedProgressCtrl(hDead).Show(1);
    progress.Show(0);  // behind it, so once this one is seen the first was handled
    ASSERT_TRUE(WaitFor([pProgress] { return pProgress->isHidden(); }));
    EXPECT_TRUE(orphan.isHidden());
}

TEST_F(InstallerDlgTest, ContextMenuOpensTheAboutBox)
{
    QString strVersionLine;
    // The popup handler requires a menu with exactly one action. Otherwise it fails and closes the
    // menu, so the test cannot block in an open popup.
    WhenPopup([&strVersionLine](QMenu* pMenu) {
        if (pMenu->actions().size() != 1) {
            FailAndClose(pMenu);
            return;
        }
        EXPECT_EQ(pMenu->actions().front()->text(), QStringLiteral("&About Installer..."));
        // Armed before the action is clicked, so the about box that opens modally is read and
        // closed with OK.
        WhenModalOf<CAboutDlg>([&strVersionLine](CAboutDlg* pAbout) {
            strVersionLine = pAbout->DlgItem<QLabel>(IDC_VERSION)->text();
            PressButton(IDOK)(*pAbout);
        });
        QAction* pAction = pMenu->actions().front();
        QTest::mouseClick(pMenu, Qt::LeftButton, Qt::NoModifier,
                          pMenu->actionGeometry(pAction).center());
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), m_dlg.mapToGlobal(QPoint(5, 5)));
    // sendEvent delivers the event synchronously. The check on the next line relies on the menu
    // and the about box having opened and closed while this event was handled.
    QCoreApplication::sendEvent(&m_dlg, &event);
    EXPECT_EQ(strVersionLine, QString::fromUtf8(VERSION_TEXT));
}

}  // namespace
