#pragma once
// The main dialog under test: a real CInstallerApp with its queue on the test's thread, a
// dialog whose worker runs a body the test supplies (the installation tests' scripted
// thread) or the real run, and gates that let a test hold a run between two steps.
#include <gtest/gtest.h>

#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "GuiFixture.h"
#include "installation/InstallerThreadFixture.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "ui/InstallerApp.h"
#include "ui/InstallerDlg.h"

class CNoSerialDevices : public CSerialDeviceProvider {
public:
    std::unique_ptr<CSerialDevice> Open(const std::string&) override { return nullptr; }
};

class CTestInstallerDlg : public CInstallerDlg {
public:
    using CInstallerDlg::CInstallerDlg;

    CScriptedInstallerThread::RunBody m_fnRun = [](CScriptedInstallerThread&) { return 1; };
    bool m_bFailThreadCreation = false;
    int m_nThreadsBegun = 0;

protected:
    CInstallerThread* BeginThread() override;
};

// Opened once by the test; a worker waiting on it goes on (or gives up after a while, so a
// failing test cannot hang).
class CGate {
public:
    void Open();
    bool Wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_cvOpened;
    bool m_bOpen = false;
};

// What the results dialog showed.
struct CResultsSeen {
    bool bSeen = false;
    bool bPassIcon = false;
    bool bFailIcon = false;
    QString strHeadline;
    QString strText;
    bool bRetryEnabled = false;
    QString strStatusLineMeanwhile;  // the main dialog's status line while it was open
    bool bWaitCursorMeanwhile = false;
};

// A main dialog that the test acts on as a user would, shown as the main window of a real
// CInstallerApp whose queue is on the test's thread. The dialog and its platform are the
// subclass's; its destructor calls EndRuns before they go.
class MainDialogTest : public testing::Test {
protected:
    void ShowDialog(CInstallerDlg& dlg, CPlatform& platform);
    // Waits for every run's thread; what a run of a failed test still posted is handled
    // without the dialog.
    void EndRuns();

    QString StatusLine() const;
    bool IsEnabled(int nId) const;
    void ClickInstall();
    // Answers the next licence dialog (fnAnswer, e.g. PressButton(IDOK)); then calls fnNext.
    void AnswerLicence(DialogAction fnAnswer, std::function<void()> fnNext = nullptr);
    // Records the next results dialog and leaves it with nButton; then calls fnNext, if any.
    void AnswerResults(CResultsSeen* pSeen, int nButton, std::function<void()> fnNext = nullptr,
                       int nGiveUpMs = GIVE_UP_MS);
    // Processes events until fnDone holds; false after a few seconds.
    bool WaitFor(const std::function<bool()>& fnDone);
    // The same for a whole run: false after minutes. Events are handled as they come, with
    // no pause between them.
    bool WaitForRun(const std::function<bool()>& fnDone);

    CInstallerApp m_app;
    CInstallerDlg* m_pShown = nullptr;
};

// The main dialog with runs whose bodies the tests supply.
class InstallerDlgTest : public MainDialogTest {
protected:
    InstallerDlgTest();
    ~InstallerDlgTest() override;

    CNoSerialDevices m_devices;
    CVirtualClock m_clock;
    CPlatform m_platform{m_devices, m_clock};
    CTestInstallerDlg m_dlg{m_platform};
};
