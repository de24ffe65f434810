#pragma once
// The progress bar as a window: the worker's progress sink posts PBM_SETRANGE32 and
// PBM_SETPOS to it, and they arrive in order with the thread messages.
#include "ui/WidgetWindow.h"

class QProgressBar;

class CProgressBarWindow final : public CWidgetWindow {
public:
    explicit CProgressBarWindow(QProgressBar* pProgress);

    BOOL WindowProc(const MSG& msg) override;

private:
    QPointer<QProgressBar> m_pProgress;
};
