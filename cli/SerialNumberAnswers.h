#pragma once
// How ziduruzer-install answers the run's serial-number question: on the terminal, or with
// the number given on the command line.
#include <future>

#include "platform/SerialNumberPrompt.h"
#include "platform/Types.h"

// The worker's question on its way to the user-interface thread, which owns the terminal.
// It belongs to whoever holds the message; an answer of 0 means no number.
struct CSerialNumberRequest {
    std::promise<long> m_answer;
};

extern UINT UM_ASK_SERIAL_NUMBER;  // worker -> UI: wParam CSerialNumberRequest*, owned by the receiver

// Registers the message; a request that no one receives is answered with no number.
void RegisterSerialNumberRequest();

// Asks the user-interface thread (g_dwUIThreadId) and waits for its answer.
class CConsoleSerialNumberPrompt final : public CSerialNumberPrompt {
public:
    bool AskSerialNumber(long* pnSerialNumber) override;
};

// --serial-number: the same number whenever the run asks.
class CGivenSerialNumber final : public CSerialNumberPrompt {
public:
    explicit CGivenSerialNumber(long nSerialNumber) : m_nSerialNumber(nSerialNumber) {}
    bool AskSerialNumber(long* pnSerialNumber) override;

private:
    long m_nSerialNumber;
};
