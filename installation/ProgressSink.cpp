/*
 * Every call posts and none sends, so the worker never waits on the user-interface thread; showing
 * or hiding the bar goes through UM_SHOW_WINDOW_MSG.
 */
#include "installation/ProgressSink.h"

#include "installation/ThreadMessages.h"
#include "platform/Messages.h"

void CThreadedProgressCtrl::SetRange(int nLower, int nUpper)
{
    PostMessage(m_pCtrl, PBM_SETRANGE32, WPARAM(nLower), LPARAM(nUpper));
}

void CThreadedProgressCtrl::SetPos(int nPos)
{
    PostMessage(m_pCtrl, PBM_SETPOS, WPARAM(nPos), 0);
}

void CThreadedProgressCtrl::Show(int nCmdShow)
{
    PostThreadMessage(g_dwUIThreadId, UM_SHOW_WINDOW_MSG, reinterpret_cast<WPARAM>(m_pCtrl), LPARAM(nCmdShow));
}
