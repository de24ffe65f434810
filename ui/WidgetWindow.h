#pragma once
// A widget with a window handle, so that other threads can post messages to it and name
// it in their own messages. The handle dies with this object; messages posted to it are
// handed to WindowProc on the user-interface thread.
#include <QPointer>
#include <QWidget>

#include "platform/Messages.h"

class CWidgetWindow {
public:
    explicit CWidgetWindow(QWidget* pWidget);
    virtual ~CWidgetWindow();
    CWidgetWindow(const CWidgetWindow&) = delete;
    CWidgetWindow& operator=(const CWidgetWindow&) = delete;

    // Null when hwnd names no window of this thread.
    static CWidgetWindow* FromHandle(HWND hwnd);

    // FALSE: not handled here.
    virtual BOOL WindowProc(const MSG& msg);
    void ShowWindow(int nCmdShow);

    const HWND m_hWnd;

private:
    QPointer<QWidget> m_pWidget;
};
