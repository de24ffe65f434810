#include "cli/LineInput.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

// One byte at a time: what follows the line stays in the descriptor for the next reader.
int CTerminalLineInput::ReadByte(char* pch)
{
    pollfd aPoll[2] = {{m_nFd, POLLIN, 0}, {m_nInterruptFd, POLLIN, 0}};
    for (;;) {
        const int nReady = poll(aPoll, 2, -1);
        if (nReady < 0 && errno == EINTR)
            continue;
        if (nReady < 0 || (aPoll[1].revents & POLLIN) != 0)
            return -1;
        const ssize_t nRead = read(m_nFd, pch, 1);
        if (nRead < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return nRead < 0 ? -1 : int(nRead);
    }
}

bool CTerminalLineInput::ReadLine(std::string* pstrLine)
{
    pstrLine->clear();
    if (m_bEnded)
        return false;
    char ch = 0;
    for (;;) {
        const int nRead = ReadByte(&ch);
        if (nRead < 0)
            return false;
        if (nRead == 0) {
            // A last line without its end still counts; the end of input comes next time.
            m_bEnded = true;
            return !pstrLine->empty();
        }
        if (ch == '\n')
            return true;
        *pstrLine += ch;
    }
}

bool CTerminalLineInput::Echoes() const
{
    return isatty(m_nFd) != 0;
}
