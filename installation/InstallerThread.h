#pragma once
// The worker of one installation run. The dialog begins it suspended, hands it the progress
// bar, resumes it and posts UM_START_PROCESSING; the thread runs the installation once,
// posts UM_THREAD_CLOSING_MSG to the user-interface thread and ends, deleting itself and so
// closing the port. Every run gets a new thread object.
#include <atomic>
#include <memory>
#include <string>

#include "link/SerialPort.h"
#include "platform/Platform.h"
#include "platform/WorkerThread.h"

class CInstallerThread : public CWinThread {
public:
    explicit CInstallerThread(CPlatform& platform);

    BOOL InitInstance() override;
    BOOL OnThreadMessage(const MSG& msg) override;

    // User-interface thread; the run sees it only between steps. Once the run has ended the
    // object may be gone before its closing message is handled, so the dialog keeps
    // AbortFlag() and sets that rather than calling SetAbort through a stale pointer.
    void SetAbort();
    int IsAborted() const;
    std::shared_ptr<std::atomic<int>> AbortFlag() const { return m_pbAbort; }

    void OnStartProcessing(WPARAM wParam, LPARAM lParam);
    // 1 when the run completed, 0 when it failed or stopped.
    virtual int RunInstallation();
    // 1 when a unit of this product was found and the link to it is ready.
    int IdentifyUnit();
    // Sends a copy of strText to the dialog's status line.
    void PostStatus(const std::string& strText);
    // Around the long steps of the run; every Begin is matched by one End.
    void BeginWaitCursor();
    void EndWaitCursor();

    CSerialPort m_port;
    // 0 -> 1 only, written by the user-interface thread; shared so it outlives this object.
    const std::shared_ptr<std::atomic<int>> m_pbAbort = std::make_shared<std::atomic<int>>(0);
    HWND m_pProgressCtrl = nullptr;  // set before ResumeThread, read-only afterwards
    std::string m_strStatus;
    int m_nDSPKindFound = 4;
};

// Creates the run's thread suspended, null when no thread could be created.
CInstallerThread* BeginInstallerThread(CPlatform& platform);
