#pragma once
// The application object: owns the user-interface thread's message queue, shows the main
// dialog modally, and hands the worker's thread messages to it.
#include "platform/Messages.h"
#include "ui/QtMessageQueue.h"
#include "ui/QtWaitCursor.h"
#include "ui/SerialNumberPromptDialog.h"

class CInstallerDlg;
class CPlatform;

class CInstallerApp {
public:
    // On the user-interface thread, once the QApplication exists.
    CInstallerApp();

    // Shows the main dialog until it ends; FALSE: the application ends with it.
    BOOL InitInstance(CPlatform& platform);

    // Runs on the platform ask their serial-number question and show their busy cursor here.
    void AttachPlatform(CPlatform& platform);

    // Every message posted to this thread; FALSE when none of ours.
    BOOL DispatchMessage(const MSG& msg);

    CInstallerDlg* m_pMainWnd = nullptr;
    const DWORD m_nThreadID;

private:
    void OnUpdateDataMsg(WPARAM wParam, LPARAM lParam);
    void OnThreadClosingMsg(WPARAM wParam, LPARAM lParam);
    void OnShowWindowMsg(WPARAM wParam, LPARAM lParam);

    CQtMessageQueue m_queue;
    CDialogSerialNumberPrompt m_serialNumberPrompt;
    CQtWaitCursor m_waitCursor;
};
