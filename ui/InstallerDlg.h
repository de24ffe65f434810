#pragma once
// The main window: preparation instructions, "Install Upgrade Now" after the licence is
// accepted, status line and progress bar during a run, Abort, and the results dialog with
// its Retry at the end of each run.
#include <QFont>
#include <QIcon>
#include <atomic>
#include <memory>

#include "platform/Messages.h"
#include "ui/ProgressBarWindow.h"
#include "ui/TemplateDialog.h"

class CInstallerThread;
class CPlatform;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
struct B_STR;

class CInstallerDlg : public CTemplateDialog {
    Q_OBJECT

public:
    explicit CInstallerDlg(CPlatform& platform, QWidget* pParent = nullptr);

    static const CDialogTemplate& Template();
    static QString InstructionsText();

    // From the application object, for the worker's messages.
    void UpdateStatus(B_STR* pStatus);
    void OnThreadClosing(WPARAM wParam, LPARAM lParam);

    void OnCommand(int nId) override;
    void OnSysCommand(UINT nID);

    HWND ProgressWindow() const { return m_wndProgress.m_hWnd; }

protected:
    // Creates the run's worker suspended; null when no thread could be created.
    virtual CInstallerThread* BeginThread();

    void OnInitDialog() override;
    bool DoDataExchange(bool bSaveAndValidate) override;
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

    CPlatform& m_platform;

private:
    void OnInstall();
    void OnAbort();
    void StartThread();
    bool RefuseWhileRunning();
    void EnlargeInstructionsFont();

    CInstallerThread* m_pThread = nullptr;
    // The run's abort flag: the thread object may be gone before its closing message comes.
    std::shared_ptr<std::atomic<int>> m_pbAbort;
    int m_bAborting = 0;
    QPushButton* m_btnInstall;
    QPushButton* m_btnAbort;
    QPlainTextEdit* m_editInstructions;
    QProgressBar* m_progress;
    QString m_strStatusLine;
    QIcon m_hIcon;
    QFont m_fontInstructions;
    CWidgetWindow m_wndDialog;
    CProgressBarWindow m_wndProgress;
};
