/*
 * Runs the terminal front end's side of one installation. Run hands the worker the progress
 * handle, resumes it and posts the start message, then loops: it takes one queued message, drains
 * pending signals, and sleeps in poll() only when the queue is empty. Dispatch sends messages
 * aimed at the progress handle to the display and looks other messages up in a table of handlers.
 * The serial-number handler blocks on a prompt and answers the worker through its promise. Signals
 * become the shared abort flag, and the closing message ends the loop with the exit code.
 */
#include "cli/ConsoleRun.h"

#include <cerrno>
#include <poll.h>

#include "cli/ExitCodes.h"
#include "cli/SerialNumberAnswers.h"
#include "cli/TerminalPrompt.h"
#include "installation/ThreadMessages.h"

namespace {
// Pairs a message id, read through a pointer, with the member function Dispatch calls with that
// message's wParam and lParam.
struct CThreadMessageEntry {
    const UINT* m_pnMessage;  // registered at start, so read when a message comes
    void (CConsoleRun::*m_pfnHandler)(WPARAM, LPARAM);
};

const char CLOSE_GUARD_WARNING[] =
    "Programming still in progress, to exit press abort and wait for the current step to complete.";
}  // namespace

CConsoleRun::CConsoleRun(CProgressDisplay& progress, std::ostream& out, CLineInput& input,
                         CInterruptSignals& signals)
    : m_progress(progress),
      m_out(out),
      m_input(input),
      m_signals(signals),
      m_queue(GetCurrentThreadId()),
      m_hProgress(CreateWindowHandle(GetCurrentThreadId()))
{
    RegisterInstallerMessages();
    RegisterSerialNumberRequest();
    g_dwUIThreadId = GetCurrentThreadId();
}

CConsoleRun::~CConsoleRun()
{
    // Releases the handle created in the constructor.
    DestroyWindowHandle(m_hProgress);
}

// Once resumed the thread may end and delete itself at any time, so what is needed from
// it is taken first.
int CConsoleRun::Run(CInstallerThread* pThread)
{
    m_pbAbort = pThread->AbortFlag();
    pThread->m_pProgressCtrl = m_hProgress;
    const DWORD dwThreadId = pThread->m_dwThreadId;
    pThread->ResumeThread();
    PostThreadMessage(dwThreadId, UM_START_PROCESSING, 0, 0);
    // Only OnThreadClosingMsg sets m_bClosed, and it sets m_nExitCode in the same call.
    while (!m_bClosed) {
        MSG msg;
        const bool bGot = m_queue.TryGet(msg);
        // A signal that came before the message was posted is handled before it.
        TakeSignals();
        if (bGot)
            Dispatch(msg);
        else
            Wait();
    }
    return m_nExitCode;
}

void CConsoleRun::Wait()
{
    pollfd aPoll[2] = {{m_queue.Fd(), POLLIN, 0}, {m_signals.Fd(), POLLIN, 0}};
    // Waits with no time-out. Only the queue's wake-ups are cleared here, because signals are read
    // by TakeSignals on the next pass. A message pushed after the clear writes a new wake-up, so
    // it is not missed.
    if (poll(aPoll, 2, -1) > 0 && (aPoll[0].revents & POLLIN) != 0)
        m_queue.ClearWakeups();
}

void CConsoleRun::TakeSignals()
{
    // Takes every waiting signal, so several Ctrl-Cs in a row are each handled: the first aborts
    // and later ones print the warning.
    while (m_signals.Take() != 0)
        OnInterrupt();
}

void CConsoleRun::OnInterrupt()
{
    // Once aborting, the flag is already set, so later interrupts only repeat the warning.
    if (m_bAborting) {
        m_progress.PrintLine(CLOSE_GUARD_WARNING);
        return;
    }
    *m_pbAbort = 1;
    m_bAborting = true;
    m_progress.PrintLine("Aborting...");
}

void CConsoleRun::Dispatch(const MSG& msg)
{
    // Messages sent to the progress handle are progress bar control messages, and they bypass the
    // table.
    if (msg.hwnd == m_hProgress) {
        OnProgressMessage(msg);
        return;
    }
    static const CThreadMessageEntry messageMap[] = {
        {&UM_UPDATE_DATA_MSG, &CConsoleRun::OnUpdateDataMsg},
        {&UM_SHOW_WINDOW_MSG, &CConsoleRun::OnShowWindowMsg},
        {&UM_ASK_SERIAL_NUMBER, &CConsoleRun::OnAskSerialNumber},
        {&UM_THREAD_CLOSING_MSG, &CConsoleRun::OnThreadClosingMsg},
    };
    for (const CThreadMessageEntry& entry : messageMap) {
        if (msg.message == *entry.m_pnMessage) {
            (this->*entry.m_pfnHandler)(msg.wParam, msg.lParam);
            return;
        }
    }
    // Unmatched messages go to DisposeMessage, as untaken messages do in the queue's destructor.
    DisposeMessage(msg);
}

void CConsoleRun::OnProgressMessage(const MSG& msg)
{
    // Only range and position are used; any other control message is ignored.
    if (msg.message == PBM_SETRANGE32)
        m_progress.SetRange(int(msg.wParam), int(msg.lParam));
    else if (msg.message == PBM_SETPOS)
        m_progress.SetPos(int(msg.wParam));
}

void CConsoleRun::OnUpdateDataMsg(WPARAM wParam, LPARAM)
{
    // The worker passes ownership of the status in wParam, and the unique_ptr deletes it whether
    // or not it carries text.
    std::unique_ptr<B_STR> pStatus(reinterpret_cast<B_STR*>(wParam));
    if (pStatus->m_pText)
        m_progress.PrintLine(*pStatus->m_pText);
}

void CConsoleRun::OnShowWindowMsg(WPARAM wParam, LPARAM lParam)
{
    // The display changes only when wParam names a live window; a nonzero lParam means show.
    if (IsWindow(reinterpret_cast<HWND>(wParam)))
        m_progress.Show(lParam != 0);
}

// The worker waits for the answer. A Ctrl-C meanwhile answers "none", and its abort is set
// before the worker goes on, so that the run's end already knows of it.
void CConsoleRun::OnAskSerialNumber(WPARAM wParam, LPARAM)
{
    std::unique_ptr<CSerialNumberRequest> pRequest(reinterpret_cast<CSerialNumberRequest*>(wParam));
    // Erases the drawn bar so that the prompt starts on a clean line.
    m_progress.ClearLine();
    long nSerialNumber = 0;
    const bool bGiven = PromptSerialNumber(m_input, m_out, &nSerialNumber);
    TakeSignals();
    // Setting the promise releases the waiting worker, and 0 stands for no number.
    pRequest->m_answer.set_value(bGiven ? nSerialNumber : 0);
}

void CConsoleRun::OnThreadClosingMsg(WPARAM wParam, LPARAM lParam)
{
    m_progress.Show(false);
    if (wParam)
        m_progress.PrintLine("Installation aborted by user");
    m_progress.PrintLine(lParam ? "Firmware install completed successfully!"
                                : "Firmware install failed! Please try again.");
    // wParam is the abort flag and lParam the result, so wParam 1 with lParam 1 still gives
    // EXIT_COMPLETED.
    m_nExitCode = ExitCodeOfRun(int(wParam), int(lParam));
    m_bClosed = true;
}
