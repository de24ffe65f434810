#pragma once
// The worker of one installation run. The dialog begins it suspended, hands it the progress
// bar, resumes it and posts UM_START_PROCESSING; the thread runs the installation once,
// posts UM_THREAD_CLOSING_MSG to the user-interface thread and ends, deleting itself and so
// closing the port. Every run gets a new thread object.
#include <atomic>
#include <string>

#include "link/SerialPort.h"
#include "platform/Platform.h"
#include "platform/WorkerThread.h"

class CInstallerThread : public CWinThread {
public:
    explicit CInstallerThread(CPlatform& platform);

    BOOL InitInstance() override;
    BOOL OnThreadMessage(const MSG& msg) override;

    // User-interface thread; the run sees it only between steps.
    void SetAbort();
    int IsAborted() const;

    void OnStartProcessing(WPARAM wParam, LPARAM lParam);
    // 1 when the run completed, 0 when it failed or stopped.
    virtual int RunInstallation();
    // Sends a copy of strText to the dialog's status line.
    void PostStatus(const std::string& strText);

    CSerialPort m_port;
    std::atomic<int> m_bAbort{0};  // 0 -> 1 only, written by the user-interface thread
    HWND m_pProgressCtrl = nullptr;  // set before ResumeThread, read-only afterwards
    std::string m_strStatus;
    int m_nDSPKindFound = 4;
};

// Creates the run's thread suspended, null when no thread could be created.
CInstallerThread* BeginInstallerThread(CPlatform& platform);
