#pragma once
// The user-interface side of one run on a terminal: starts the worker, prints each status
// text it posts on a line of its own, draws its progress, asks its serial-number question
// and turns interrupts into Abort. The first Ctrl-C (or SIGTERM, SIGHUP) aborts at the end
// of the current step; later ones get the warning the window gives when closed mid-run.
#include <atomic>
#include <memory>
#include <ostream>

#include "cli/InterruptSignals.h"
#include "cli/LineInput.h"
#include "cli/PollableQueue.h"
#include "cli/ProgressDisplay.h"
#include "installation/InstallerThread.h"

class CConsoleRun {
public:
    // Becomes the thread the worker reports to. Everything passed in must outlive the run.
    CConsoleRun(CProgressDisplay& progress, std::ostream& out, CLineInput& input, CInterruptSignals& signals);
    ~CConsoleRun();
    CConsoleRun(const CConsoleRun&) = delete;
    CConsoleRun& operator=(const CConsoleRun&) = delete;

    // Starts pThread, created suspended, and handles what it posts up to its closing
    // message; returns the exit code.
    int Run(CInstallerThread* pThread);

private:
    void Wait();
    void TakeSignals();
    void OnInterrupt();
    void Dispatch(const MSG& msg);
    void OnProgressMessage(const MSG& msg);
    void OnUpdateDataMsg(WPARAM wParam, LPARAM lParam);
    void OnShowWindowMsg(WPARAM wParam, LPARAM lParam);
    void OnAskSerialNumber(WPARAM wParam, LPARAM lParam);
    void OnThreadClosingMsg(WPARAM wParam, LPARAM lParam);

    CProgressDisplay& m_progress;
    std::ostream& m_out;
    CLineInput& m_input;
    CInterruptSignals& m_signals;
    CPollableMessageQueue m_queue;
    HWND m_hProgress;
    std::shared_ptr<std::atomic<int>> m_pbAbort;
    bool m_bAborting = false;
    bool m_bClosed = false;
    int m_nExitCode = 0;
};
