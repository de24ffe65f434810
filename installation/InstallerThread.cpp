/*
 * Runs one installation on the worker thread and gives the run's steps their ways of reporting.
 * OnThreadMessage passes UM_START_PROCESSING to OnStartProcessing, which runs RunInstallation
 * once, tells the user-interface thread the abort state and result, and then ends this thread's
 * message loop. PostIfFailed, Continues and PostAndContinue turn a step's zero or nonzero result
 * into whether the run goes on, posting m_strStatus along the way.
 */
#include "installation/InstallerThread.h"

#include "installation/ThreadMessages.h"

CInstallerThread::CInstallerThread(CPlatform& platform) : m_port(platform) {}

BOOL CInstallerThread::InitInstance()
{
    return TRUE;
}

BOOL CInstallerThread::OnThreadMessage(const MSG& msg)
{
    // Any other message is left unhandled here.
    if (msg.message != UM_START_PROCESSING)
        return FALSE;
    OnStartProcessing(msg.wParam, msg.lParam);
    return TRUE;
}

void CInstallerThread::SetAbort()
{
    *m_pbAbort = 1;
}

int CInstallerThread::IsAborted() const
{
    return *m_pbAbort;
}

void CInstallerThread::OnStartProcessing(WPARAM, LPARAM)
{
    int nResult = 0;
    try {
        nResult = RunInstallation();
    } catch (...) {
        // Whatever escaped, the run has failed; the dialog must still hear the end of it.
        nResult = 0;
    }
    // The closing message goes first, so the dialog has the result and abort state before this
    // thread's loop ends.
    PostThreadMessage(g_dwUIThreadId, UM_THREAD_CLOSING_MSG, WPARAM(IsAborted()), LPARAM(nResult));
    PostThreadMessage(m_dwThreadId, WM_QUIT, 0, 0);
}

void CInstallerThread::PostStatus(const std::string& strText)
{
    // A copy is posted, so later changes to m_strStatus never reach the dialog; the receiver
    // deletes it.
    B_STR* pStatus = new B_STR(strText, 0);
    PostThreadMessage(g_dwUIThreadId, UM_UPDATE_DATA_MSG, reinterpret_cast<WPARAM>(pStatus), 0);
}

void CInstallerThread::BeginWaitCursor()
{
    if (CWaitCursor* pCursor = m_port.m_pPlatform->m_pWaitCursor)
        pCursor->BeginWaitCursor();
}

void CInstallerThread::EndWaitCursor()
{
    if (CWaitCursor* pCursor = m_port.m_pPlatform->m_pWaitCursor)
        pCursor->EndWaitCursor();
}

CInstallerThread* BeginInstallerThread(CPlatform& platform)
{
    return BeginThreadSuspended<CInstallerThread>(platform);
}

void CInstallerThread::ShowStatus(const std::string& strText)
{
    m_strStatus = strText;
    PostStatus(m_strStatus);
}

int CInstallerThread::PostIfFailed(int nResult)
{
    if (!nResult)
        PostStatus(m_strStatus);
    return nResult;
}

bool CInstallerThread::Continues(int nResult)
{
    // PostIfFailed runs first, so a failure's text is posted even with an abort pending.
    return PostIfFailed(nResult) && !IsAborted();
}

bool CInstallerThread::PostAndContinue(int nResult)
{
    PostStatus(m_strStatus);
    return nResult && !IsAborted();
}
