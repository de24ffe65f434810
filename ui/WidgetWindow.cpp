/*
 * Files each wrapped widget in a map under a handle created for the calling thread. FromHandle can
 * then turn a message's handle back into its object, until destruction removes the entry and frees
 * the handle.
 */
#include "ui/WidgetWindow.h"

#include <map>

namespace {
// The user-interface thread's windows; only that thread reads or changes it.
std::map<HWND, CWidgetWindow*> g_mapWindows;
}  // namespace

CWidgetWindow::CWidgetWindow(QWidget* pWidget)
    : m_hWnd(CreateWindowHandle(GetCurrentThreadId())), m_pWidget(pWidget)
{
    g_mapWindows[m_hWnd] = this;
}

CWidgetWindow::~CWidgetWindow()
{
    g_mapWindows.erase(m_hWnd);
    DestroyWindowHandle(m_hWnd);
}

CWidgetWindow* CWidgetWindow::FromHandle(HWND hwnd)
{
    const auto it = g_mapWindows.find(hwnd);
    return it == g_mapWindows.end() ? nullptr : it->second;
}

BOOL CWidgetWindow::WindowProc(const MSG&)
{
    return FALSE;
}

void CWidgetWindow::ShowWindow(int nCmdShow)
{
    // Any nonzero command shows the widget, and a destroyed widget is skipped.
    if (m_pWidget)
        m_pWidget->setVisible(nCmdShow != 0);
}
