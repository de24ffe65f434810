/*
 * Registers the installer's four message ids by name and holds the status text that travels with
 * UM_UPDATE_DATA_MSG. The ids stay 0 until RegisterInstallerMessages runs; a B_STR keeps its text
 * on the heap and frees it when deleted.
 */
#include "installation/ThreadMessages.h"

#include <mutex>

UINT UM_START_PROCESSING = 0;
UINT UM_UPDATE_DATA_MSG = 0;
UINT UM_SHOW_WINDOW_MSG = 0;
UINT UM_THREAD_CLOSING_MSG = 0;

std::atomic<DWORD> g_dwUIThreadId{0};

B_STR::B_STR(const std::string& strText, int bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pText(new std::string(strText))
{
}

B_STR::~B_STR()
{
    delete m_pText;
}

namespace {
struct CRegisteredMessage {
    UINT* m_pnId;
    const char* m_pszName;
};

const CRegisteredMessage g_aRegisteredMessages[] = {
    {&UM_START_PROCESSING, "UM_START_PROCESSING_{B867F98C-E24D-4532-B2E0-B7D3B53A6355}"},
    {&UM_UPDATE_DATA_MSG, "UM_UPDATE_DATA_MSG_{B867F98C-E24D-4532-B2E0-B7D3B53A6355}"},
    {&UM_SHOW_WINDOW_MSG, "UM_SHOW_WINDOW_MSG_{B867F98C-E24D-4532-B2E0-B7D3B53A6355}"},
    {&UM_THREAD_CLOSING_MSG, "UM_THREAD_CLOSING_MSG_{B867F98C-E24D-4532-B2E0-B7D3B53A6355}"},
};

void DeleteStatusText(WPARAM wParam, LPARAM)
{
    delete reinterpret_cast<B_STR*>(wParam);
}
}  // namespace

void RegisterInstallerMessages()
{
    static std::once_flag s_once;
    // call_once makes any repeat call, even from another thread, do nothing.
    std::call_once(s_once, [] {
        for (const CRegisteredMessage& entry : g_aRegisteredMessages)
            *entry.m_pnId = RegisterWindowMessage(entry.m_pszName);
        // A status text whose message is never received is deleted here.
        SetMessageDisposer(UM_UPDATE_DATA_MSG, DeleteStatusText);
    });
}
