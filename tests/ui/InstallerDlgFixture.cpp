#include "InstallerDlgFixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>

#include "GuiFixture.h"
#include "platform/WorkerThread.h"
#include "ui/EulaDialog.h"
#include "ui/PassFailDialog.h"
#include "ui/Resource.h"

namespace {
constexpr int WAIT_MS = 10000;
}

CInstallerThread* CTestInstallerDlg::BeginThread()
{
    ++m_nThreadsBegun;
    if (m_bFailThreadCreation)
        return nullptr;
    return BeginThreadSuspended<CScriptedInstallerThread>(m_platform, m_fnRun);
}

void CGate::Open()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOpen = true;
    m_cvOpened.notify_all();
}

bool CGate::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cvOpened.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [this] { return m_bOpen; });
}

InstallerDlgTest::InstallerDlgTest()
{
    m_app.m_pMainWnd = &m_dlg;
    m_dlg.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_dlg));
}

InstallerDlgTest::~InstallerDlgTest()
{
    // What a run of a failed test still posted is handled without the dialog.
    m_app.m_pMainWnd = nullptr;
    WaitForAllWorkerThreads();
    QCoreApplication::processEvents();
}

QString InstallerDlgTest::StatusLine() const
{
    return m_dlg.DlgItem<QLabel>(IDC_STATUS_LINE)->text();
}

bool InstallerDlgTest::IsEnabled(int nId) const
{
    return m_dlg.GetDlgItem(nId)->isEnabled();
}

void InstallerDlgTest::ClickInstall()
{
    QTest::mouseClick(m_dlg.DlgItem<QPushButton>(IDC_INSTALL), Qt::LeftButton);
}

void InstallerDlgTest::AnswerLicence(DialogAction fnAnswer, std::function<void()> fnNext)
{
    WhenModalOf<CEulaDialog>([fnAnswer, fnNext](CEulaDialog* pLicence) {
        fnAnswer(*pLicence);
        if (fnNext)
            fnNext();
    });
}

void InstallerDlgTest::AnswerResults(CResultsSeen* pSeen, int nButton, std::function<void()> fnNext)
{
    WhenModalOf<CPassFailDialog>([this, pSeen, nButton, fnNext](CPassFailDialog* pResults) {
        pSeen->bSeen = true;
        pSeen->bPassIcon = pResults->GetDlgItem(IDC_PASS_ICON)->isVisible();
        pSeen->bFailIcon = pResults->GetDlgItem(IDC_FAIL_ICON)->isVisible();
        pSeen->strHeadline = pResults->DlgItem<QLabel>(IDC_HEADLINE)->text();
        pSeen->strText = pResults->DlgItem<QPlainTextEdit>(IDC_RESULT_TEXT)->toPlainText();
        pSeen->bRetryEnabled = pResults->GetDlgItem(IDC_RETRY)->isEnabled();
        pSeen->strStatusLineMeanwhile = StatusLine();
        pResults->DlgItem<QPushButton>(nButton)->click();
        if (fnNext)
            fnNext();
    });
}

bool InstallerDlgTest::WaitFor(const std::function<bool()>& fnDone)
{
    return QTest::qWaitFor(fnDone, WAIT_MS);
}
