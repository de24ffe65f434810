#pragma once
// What the worker and the user-interface thread say to each other: four registered
// messages, and the status text that travels with UM_UPDATE_DATA_MSG.
#include <atomic>
#include <string>

#include "platform/Messages.h"
#include "platform/Types.h"

// A status text on its way to the dialog; it belongs to whoever holds the message.
struct B_STR {
    B_STR() = default;  // no text: the dialog's own, for moving its values out
    B_STR(const std::string& strText, int bSaveAndValidate);
    virtual ~B_STR();
    B_STR(const B_STR&) = delete;
    B_STR& operator=(const B_STR&) = delete;

    int m_bSaveAndValidate = 0;  // the UpdateData argument; the worker always sends 0
    std::string* m_pText = nullptr;
};

extern UINT UM_START_PROCESSING;    // dialog -> worker: wParam dialog window (unused)
extern UINT UM_UPDATE_DATA_MSG;     // worker -> UI: wParam B_STR*, owned by the receiver
extern UINT UM_SHOW_WINDOW_MSG;     // worker -> UI: wParam progress bar, lParam 1 show / 0 hide
extern UINT UM_THREAD_CLOSING_MSG;  // worker -> UI: wParam aborted, lParam result

// Registers the four ids (and frees a B_STR that no one receives). Front ends call it at
// start, before any thread exists; calling it again changes nothing.
void RegisterInstallerMessages();

// The thread the worker reports to; set by the front end before it starts a run.
extern std::atomic<DWORD> g_dwUIThreadId;
