/*
 * Wraps m_hPort's reads and writes so a closed port gives 0 instead of a device call, and
 * CollectReply repeats reads, each sized by readSize() and judged by take(), until the reply is
 * done or time is up.
 */
#include "link/SerialPort.h"

#include <vector>

int CSerialPort::ReadPort(void* pBuffer, DWORD nToRead, DWORD* pnRead)
{
    *pnRead = 0;
    return m_hPort && m_hPort->Read(pBuffer, nToRead, pnRead) ? 1 : 0;
}

int CSerialPort::WritePort(const void* pData, int nLength, DWORD* pnWritten)
{
    DWORD nWritten = 0;
    // A length of 0 or less writes nothing.
    bool bOk = m_hPort && m_hPort->Write(pData, nLength > 0 ? DWORD(nLength) : 0, &nWritten);
    if (pnWritten != nullptr)
        *pnWritten = nWritten;
    return bOk ? 1 : 0;
}

uint64_t CSerialPort::NowMs()
{
    return m_pPlatform->m_pClock->NowMs();
}

void CSerialPort::CollectReply(UINT nTimeout, uint64_t nStartMs, const std::function<DWORD()>& readSize,
                               const std::function<bool(const BYTE*, DWORD)>& take)
{
    std::vector<BYTE> buffer;
    for (;;) {
        DWORD nWant = readSize();
        if (nWant == 0)
            return;
        buffer.resize(nWant);
        DWORD nGot = 0;
        // A failed read ends the wait: nothing more can come through a port that fails.
        if (!ReadPort(buffer.data(), nWant, &nGot) || take(buffer.data(), nGot))
            return;
        // The time is checked only after a read, so even with nTimeout 0 one read is made.
        if (NowMs() - nStartMs >= nTimeout)
            return;
    }
}
