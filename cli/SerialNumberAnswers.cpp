/*
 * Sends the worker's serial-number question to the user-interface thread as a registered thread
 * message that carries a heap request holding a promise, then blocks the worker on the matching
 * future. RegisterSerialNumberRequest must run before any question is posted.
 */
#include "cli/SerialNumberAnswers.h"

#include "installation/ThreadMessages.h"
#include "platform/Messages.h"

UINT UM_ASK_SERIAL_NUMBER = 0;

namespace {
// Disposer for a request no one received: it answers 0, which AskSerialNumber reads as no number,
// and frees the request the message owns.
void AnswerNoNumber(WPARAM wParam, LPARAM)
{
    CSerialNumberRequest* pRequest = reinterpret_cast<CSerialNumberRequest*>(wParam);
    pRequest->m_answer.set_value(0);
    delete pRequest;
}
}  // namespace

void RegisterSerialNumberRequest()
{
    UM_ASK_SERIAL_NUMBER = RegisterWindowMessage("UM_ASK_SERIAL_NUMBER_ziduruzer-install");
    SetMessageDisposer(UM_ASK_SERIAL_NUMBER, &AnswerNoNumber);
}

bool CConsoleSerialNumberPrompt::AskSerialNumber(long* pnSerialNumber)
{
    CSerialNumberRequest* pRequest = new CSerialNumberRequest;
    std::future<long> answer = pRequest->m_answer.get_future();
    PostThreadMessage(g_dwUIThreadId, UM_ASK_SERIAL_NUMBER, reinterpret_cast<WPARAM>(pRequest), 0);
    // Blocks until the UI thread or the disposer sets the promise; 0 counts as cancelled, so it is
    // never handed out as a number.
    const long nAnswer = answer.get();
    if (nAnswer == 0)
        return false;
    *pnSerialNumber = nAnswer;
    return true;
}

bool CGivenSerialNumber::AskSerialNumber(long* pnSerialNumber)
{
    *pnSerialNumber = m_nSerialNumber;
    return true;
}
