/*
 * Routes every message posted to the user-interface thread: the queue calls DispatchMessage, which
 * hands window messages to the CWidgetWindow owning the handle and thread messages to a handler
 * picked by id. Handlers reach the main dialog only while InitInstance has m_pMainWnd set, so a
 * message handled outside the modal run leaves the dialog alone, though its status text is still
 * freed.
 */
#include "ui/InstallerApp.h"

#include <memory>

#include "installation/ThreadMessages.h"
#include "platform/Platform.h"
#include "ui/InstallerDlg.h"
#include "ui/WidgetWindow.h"

namespace {

struct CThreadMessageEntry {
    const UINT* pnMessage;  // registered at start, so read when a message comes
    void (CInstallerApp::*pfnHandler)(WPARAM, LPARAM);
};

}  // namespace

CInstallerApp::CInstallerApp()
    : m_nThreadID(GetCurrentThreadId()),
      m_queue([this](const MSG& msg) { return DispatchMessage(msg); })
{
    RegisterInstallerMessages();
    g_dwUIThreadId = m_nThreadID;
}

BOOL CInstallerApp::InitInstance(CPlatform& platform)
{
    AttachPlatform(platform);
    CInstallerDlg dlg(platform);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // Cleared once DoModal returns, since the dialog lives on this stack frame and is destroyed on
    // return.
    m_pMainWnd = nullptr;
    return FALSE;
}

void CInstallerApp::AttachPlatform(CPlatform& platform)
{
    platform.m_pPrompt = &m_serialNumberPrompt;
    platform.m_pWaitCursor = &m_waitCursor;
}

BOOL CInstallerApp::DispatchMessage(const MSG& msg)
{
    if (msg.hwnd) {
        CWidgetWindow* pWindow = CWidgetWindow::FromHandle(msg.hwnd);
        return pWindow ? pWindow->WindowProc(msg) : FALSE;
    }
    static const CThreadMessageEntry messageMap[] = {
        {&UM_UPDATE_DATA_MSG, &CInstallerApp::OnUpdateDataMsg},
        {&UM_THREAD_CLOSING_MSG, &CInstallerApp::OnThreadClosingMsg},
        {&UM_SHOW_WINDOW_MSG, &CInstallerApp::OnShowWindowMsg},
    };
    for (const CThreadMessageEntry& entry : messageMap) {
        if (msg.message == *entry.pnMessage) {
            (this->*entry.pfnHandler)(msg.wParam, msg.lParam);
            return TRUE;
        }
    }
    return FALSE;
}

void CInstallerApp::OnUpdateDataMsg(WPARAM wParam, LPARAM)
{
    // Takes ownership of the posted status text, so it is deleted once whether or not a main
    // window is there to show it.
    std::unique_ptr<B_STR> pStatus(reinterpret_cast<B_STR*>(wParam));
    if (m_pMainWnd)
        m_pMainWnd->UpdateStatus(pStatus.get());
}

// The worker's last End came before this message, so whatever cursor is left is stale; it
// goes before the results dialog opens.
void CInstallerApp::OnThreadClosingMsg(WPARAM wParam, LPARAM lParam)
{
    m_waitCursor.RestoreWaitCursor();
    if (m_pMainWnd)
        m_pMainWnd->OnThreadClosing(wParam, lParam);
}

void CInstallerApp::OnShowWindowMsg(WPARAM wParam, LPARAM lParam)
{
    const HWND hwnd = reinterpret_cast<HWND>(wParam);
    // The target window may be gone by the time this message is handled; lParam is passed on as
    // the show command.
    if (!IsWindow(hwnd))
        return;
    if (CWidgetWindow* pWindow = CWidgetWindow::FromHandle(hwnd))
        pWindow->ShowWindow(int(lParam));
}
