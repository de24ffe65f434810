/*
 * Supports the main-dialog tests. CTestInstallerDlg swaps the worker for a scripted thread, or for
 * none at all. CGate lets a worker wait until the test opens it. MainDialogTest shows a dialog as
 * the main window of a real CInstallerApp and drives it through the GUI helpers. A test calls
 * ShowDialog first and EndRuns before the dialog and platform are destroyed; InstallerDlgTest does
 * both in its constructor and destructor. The wait helpers process events on the test's thread,
 * because that is where the app's queue and the modal loops run.
 */
#include "InstallerDlgFixture.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "GuiFixture.h"
#include "platform/WorkerThread.h"
#include "ui/EulaDialog.h"
#include "ui/PassFailDialog.h"
#include "ui/Resource.h"

namespace {
// This bounds both a gate wait and WaitFor, so a failing test gives up instead of hanging.
constexpr int WAIT_MS = 10000;
constexpr int WAKE_MS = 50;
}

CInstallerThread* CTestInstallerDlg::BeginThread()
{
    // Every attempt is counted, including the ones made to fail, so a test can check that a retry
    // really asked for a thread.
    ++m_nThreadsBegun;
    // Returning null lets a test exercise the dialog's handling of a thread that cannot be
    // created.
    if (m_bFailThreadCreation)
        return nullptr;
    return BeginThreadSuspended<CScriptedInstallerThread>(m_platform, m_fnRun);
}

void CGate::Open()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The flag is set under the lock, so a worker that calls Wait after Open returns at once
    // instead of missing the notification.
    m_bOpen = true;
    m_cvOpened.notify_all();
}

bool CGate::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate guards against spurious wakeups. The result is false only when WAIT_MS passes
    // with the gate still shut.
    return m_cvOpened.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [this] { return m_bOpen; });
}

void MainDialogTest::ShowDialog(CInstallerDlg& dlg, CPlatform& platform)
{
    m_pShown = &dlg;
    m_app.AttachPlatform(platform);
    // The dialog is made the app's main window, as InitInstance does, before it is shown and
    // exposed.
    m_app.m_pMainWnd = &dlg;
    dlg.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
}

void MainDialogTest::EndRuns()
{
    // The main window is cleared first, so anything a leftover run posts is handled without the
    // dialog. The threads are then joined, and the last posted events are drained.
    m_app.m_pMainWnd = nullptr;
    WaitForAllWorkerThreads();
    QCoreApplication::processEvents();
}

QString MainDialogTest::StatusLine() const
{
    return m_pShown->DlgItem<QLabel>(IDC_STATUS_LINE)->text();
}

bool MainDialogTest::IsEnabled(int nId) const
{
    return m_pShown->GetDlgItem(nId)->isEnabled();
}

void MainDialogTest::ClickInstall()
{
    QTest::mouseClick(m_pShown->DlgItem<QPushButton>(IDC_INSTALL), Qt::LeftButton);
}

void MainDialogTest::AnswerLicence(DialogAction fnAnswer, std::function<void()> fnNext)
{
    WhenModalOf<CEulaDialog>([fnAnswer, fnNext](CEulaDialog* pLicence) {
        fnAnswer(*pLicence);
        if (fnNext)
            fnNext();
    });
}

void MainDialogTest::AnswerResults(CResultsSeen* pSeen, int nButton, std::function<void()> fnNext,
                                   int nGiveUpMs)
{
    // Everything is read while the results dialog is still modal, including the main dialog's
    // status line and the override cursor. Only then is the button pressed.
    WhenModalOf<CPassFailDialog>([this, pSeen, nButton, fnNext](CPassFailDialog* pResults) {
        pSeen->bSeen = true;
        pSeen->bPassIcon = pResults->GetDlgItem(IDC_PASS_ICON)->isVisible();
        pSeen->bFailIcon = pResults->GetDlgItem(IDC_FAIL_ICON)->isVisible();
        pSeen->strHeadline = pResults->DlgItem<QLabel>(IDC_HEADLINE)->text();
        pSeen->strText = pResults->DlgItem<QPlainTextEdit>(IDC_RESULT_TEXT)->toPlainText();
        pSeen->bRetryEnabled = pResults->GetDlgItem(IDC_RETRY)->isEnabled();
        pSeen->strStatusLineMeanwhile = StatusLine();
        pSeen->bWaitCursorMeanwhile = QGuiApplication::overrideCursor() != nullptr;
        pResults->DlgItem<QPushButton>(nButton)->click();
        if (fnNext)
            fnNext();
    }, nullptr, nGiveUpMs);
}

bool MainDialogTest::WaitFor(const std::function<bool()>& fnDone)
{
    return QTest::qWaitFor(fnDone, WAIT_MS);
}

bool MainDialogTest::WaitForRun(const std::function<bool()>& fnDone)
{
    QDeadlineTimer deadline(RUN_GIVE_UP_MS);
    QTimer wake;  // the loop looks at fnDone at least this often
    // WaitForMoreEvents blocks until some event arrives. This timer makes sure one arrives every
    // 50 ms, so fnDone is checked again even when nothing else happens.
    wake.start(WAKE_MS);
    while (!fnDone()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Deferred deletes are sent explicitly, so objects released with deleteLater, such as
        // WhenFound's spent timers, are freed during a long wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

InstallerDlgTest::InstallerDlgTest()
{
    // The members are built in order: devices, clock, platform, then the dialog. The platform and
    // the dialog therefore exist by the time the dialog is shown.
    ShowDialog(m_dlg, m_platform);
}

InstallerDlgTest::~InstallerDlgTest()
{
    // Runs before the members are destroyed, so no worker thread outlives the platform it uses.
    EndRuns();
}
