#pragma once
// The progress interface the long operations drive, and the one sink the run builds: it
// never touches the progress bar, it only posts to it and to the user-interface thread.
#include "platform/Types.h"

class CProgCtrl {
public:
    virtual void SetRange(int nLower, int nUpper) = 0;
    virtual void SetPos(int nPos) = 0;
    virtual void Show(int nCmdShow) = 0;  // 1 show, 0 hide

protected:
    ~CProgCtrl() = default;  // never deleted through this interface
};

class CThreadedProgressCtrl final : public CProgCtrl {
public:
    explicit CThreadedProgressCtrl(HWND pCtrl) : m_pCtrl(pCtrl) {}

    void SetRange(int nLower, int nUpper) override;
    void SetPos(int nPos) override;
    void Show(int nCmdShow) override;

    HWND m_pCtrl;  // the progress bar's window
};
