/*
 * Carries the worker's progress messages onto the QProgressBar: a range message sets its limits
 * and a position message is clamped into them. Any other message goes to the base.
 */
#include "ui/ProgressBarWindow.h"

#include <QProgressBar>

CProgressBarWindow::CProgressBarWindow(QProgressBar* pProgress)
    : CWidgetWindow(pProgress), m_pProgress(pProgress)
{
}

BOOL CProgressBarWindow::WindowProc(const MSG& msg)
{
    // The QPointer turns null once the bar is destroyed, and then no message is handled.
    if (!m_pProgress)
        return FALSE;
    if (msg.message == PBM_SETRANGE32) {
        m_pProgress->setRange(int(msg.wParam), int(msg.lParam));
        return TRUE;
    }
    if (msg.message == PBM_SETPOS) {
        // The control clamps a position outside its range, where Qt would ignore it.
        const int nPos = int(msg.wParam);
        m_pProgress->setValue(qBound(m_pProgress->minimum(), nPos, m_pProgress->maximum()));
        return TRUE;
    }
    return CWidgetWindow::WindowProc(msg);
}
