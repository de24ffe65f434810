#include "ui/QtWaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

CQtWaitCursor::~CQtWaitCursor()
{
    RestoreWaitCursor();
}

void CQtWaitCursor::BeginWaitCursor()
{
    QMetaObject::invokeMethod(this, [this] { OnBegin(); }, Qt::QueuedConnection);
}

void CQtWaitCursor::EndWaitCursor()
{
    QMetaObject::invokeMethod(this, [this] { OnEnd(); }, Qt::QueuedConnection);
}

void CQtWaitCursor::RestoreWaitCursor()
{
    if (m_nNesting > 0)
        QGuiApplication::restoreOverrideCursor();
    m_nNesting = 0;
}

void CQtWaitCursor::OnBegin()
{
    if (m_nNesting++ == 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

// An End with no Begin open (one that comes after the run's end was handled) must not take
// away a cursor that someone else set.
void CQtWaitCursor::OnEnd()
{
    if (m_nNesting == 0)
        return;
    if (--m_nNesting == 0)
        QGuiApplication::restoreOverrideCursor();
}
