#pragma once
// A pseudo-terminal for tests: the code under test opens the slave path as its serial
// port, the test plays the far end of the line on the master.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>

class CPseudoTerminal {
public:
    CPseudoTerminal() : m_nMaster(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        char szName[128] = {};
        if (m_nMaster >= 0 && ::grantpt(m_nMaster) == 0 && ::unlockpt(m_nMaster) == 0 &&
            ::ptsname_r(m_nMaster, szName, sizeof szName) == 0)
            m_strSlavePath = szName;
    }
    ~CPseudoTerminal() { CloseMaster(); }
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    bool IsOpen() const { return !m_strSlavePath.empty(); }

    // Bytes the unit sends: they arrive as input on the slave.
    bool Send(const std::string& strBytes) const
    {
        return ::write(m_nMaster, strBytes.data(), strBytes.size()) == ssize_t(strBytes.size());
    }

    // What the slave wrote, up to nBytes, waiting at most nTimeoutMs for each chunk.
    std::string Receive(size_t nBytes, int nTimeoutMs) const
    {
        std::string strBytes;
        char buffer[256];
        pollfd pfd{m_nMaster, POLLIN, 0};
        while (strBytes.size() < nBytes && ::poll(&pfd, 1, nTimeoutMs) > 0) {
            ssize_t nRead = ::read(m_nMaster, buffer, std::min(sizeof buffer, nBytes - strBytes.size()));
            if (nRead <= 0)
                break;
            strBytes.append(buffer, size_t(nRead));
        }
        return strBytes;
    }

    // The far end goes away, as when the unit is unplugged.
    void CloseMaster()
    {
        if (m_nMaster >= 0)
            ::close(m_nMaster);
        m_nMaster = -1;
    }

    int m_nMaster;
    std::string m_strSlavePath;
};
