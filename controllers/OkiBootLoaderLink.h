#pragma once
// The OKI boot loader reached through the debug command interpreter: its set-up
// commands, its banner, and the prompt it gives once it runs.
#include <string>

#include "link/SerialPort.h"

constexpr int OKI_PROMPT_WRITES = 12;
constexpr int OKI_LONGEST_COLLECTED = 40;

// A command passed through to the boot loader; true when the reply came, the reply (as far as
// it came) in *pstrReply.
bool AskOkiLoaderFor(CSerialPort& port, const std::string& strCommand, UINT nTimeout, int nReplySize,
                     std::string* pstrReply = nullptr);
// The reply to a boot loader command; empty when none came.
std::string AskOkiLoader(CSerialPort& port, const char* pszCommand, UINT nTimeout, int nReplySize);
// True when the command is answered with a reply that begins with a newline.
bool OkiLoaderAcknowledges(CSerialPort& port, const std::string& strCommand, UINT nTimeout,
                           std::string* pstrReply = nullptr);
// The loader's line after a transfer, blank lines passed over; empty when none came.
std::string ReadOkiLoaderHandshake(CSerialPort& port, UINT nTimeout);

// "dwbv1\n", "dwav0\n", "dwdv0\n"; false at the first one not acknowledged.
bool SendOkiSetUpCommands(CSerialPort& port);
// Asks "dwwvV;\n" for the boot loader's banner.
std::string AskOkiBanner(CSerialPort& port, int bSkipLeadingNewline);

// "dwwvb;\n" written again and again until a reply holds the prompt "!\n".
struct CPromptWait {
    int m_nWrites = 0;
    bool m_bAnyReply = false;
    std::string m_strLastReply;
};
// Up to OKI_PROMPT_WRITES writes while the last reply lacks the prompt; each reply is
// collected for at most nTimeout ms and OKI_LONGEST_COLLECTED bytes.
CPromptWait WriteUntilOkiPrompt(CSerialPort& port, UINT nTimeout);
bool HoldsOkiPrompt(const std::string& strReply);
void WriteStraight(CSerialPort& port, const char* pszBytes);
