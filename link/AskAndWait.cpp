/*
 * Wraps the port's text exchanges for zero-terminated commands, measuring them with strlen.
 * AskUnit reads into a zeroed buffer one byte larger than the cap, so the returned string is
 * always terminated, and it is empty when nothing arrived.
 */
#include "link/AskAndWait.h"

#include <algorithm>
#include <cstring>

int WaitUnit(CSerialPort& port, const char* pszCommand, UINT nTimeout)
{
    return port.WriteToVOVAndWait(pszCommand, int(std::strlen(pszCommand)), nTimeout);
}

std::string AskUnit(CSerialPort& port, const char* pszCommand, UINT nTimeout, int nReplySize,
                    int bSkipLeadingNewline, int nRetries)
{
    char szReply[LONGEST_ASKED_REPLY + 1] = {};
    port.WriteToVOVAndWaitFor(pszCommand, int(std::strlen(pszCommand)), nTimeout, szReply,
                              std::min(nReplySize, LONGEST_ASKED_REPLY), bSkipLeadingNewline, nRetries);
    return szReply;
}
