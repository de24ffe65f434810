/*
 * Drives a unit served on a pty from the test's side. Open and Attach hand the port a device, then
 * set 19200 bit/s and the normal read time-outs. Write requires every byte to be accepted. Every
 * read goes through ReadFor, which appends short reads until a completion test passes or a
 * wall-clock deadline passes. ReadUntil stops on a suffix, Exchange writes and then reads until
 * that suffix, and Collect never completes early, so it gathers for its whole window.
 */
#include "PtyPortFixture.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/TermiosSerialDevice.h"

namespace {
// Same five values as the simulated fixtures' kNormalReads, so a pty run and a simulated run read
// with the same time-outs.
constexpr CCommTimeouts kNormalReads{1, 1, 5, 1, 5};
}  // namespace

bool CPtyPort::Open(const std::string& strPath)
{
    return Attach(CTermiosSerialDevice::Open(strPath));
}

bool CPtyPort::Attach(std::unique_ptr<CSerialDevice> pDevice)
{
    m_pDevice = std::move(pDevice);
    // A null device, as from a failed open, leaves the port empty and returns false before any
    // line setting is touched.
    if (!m_pDevice)
        return false;
    SetBaud(19200);
    return m_pDevice->SetTimeouts(kNormalReads);
}

void CPtyPort::SetBaud(DWORD dwBaud)
{
    CLineSettings settings;
    ASSERT_TRUE(m_pDevice->GetLineSettings(settings));
    settings.m_dwBaudRate = dwBaud;
    ASSERT_TRUE(m_pDevice->SetLineSettings(settings));
}

void CPtyPort::Write(const std::string& strBytes)
{
    DWORD nWritten = 0;
    ASSERT_TRUE(m_pDevice->Write(strBytes.data(), DWORD(strBytes.size()), &nWritten));
    ASSERT_EQ(nWritten, strBytes.size());
}

template <typename FDone>
std::string CPtyPort::ReadFor(uint64_t nTimeoutMs, FDone done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    std::string strGot;
    // done is tested before the first read, so a condition that an empty string already meets
    // returns at once without reading; for example, ReadUntil with an empty strEnd. A failing Read
    // ends the loop with whatever has arrived so far.
    while (!done(strGot) && std::chrono::steady_clock::now() < end) {
        char ac[64];
        DWORD nRead = 0;
        if (!m_pDevice->Read(ac, sizeof ac, &nRead))
            break;
        strGot.append(ac, nRead);
    }
    return strGot;
}

std::string CPtyPort::ReadUntil(const std::string& strEnd, uint64_t nTimeoutMs)
{
    return ReadFor(nTimeoutMs, [&](const std::string& strGot) { return EndsWith(strGot, strEnd); });
}

std::string CPtyPort::Exchange(const std::string& strBytes, const std::string& strEnd, uint64_t nTimeoutMs)
{
    Write(strBytes);
    return ReadUntil(strEnd, nTimeoutMs);
}

std::string CPtyPort::Collect(uint64_t nMs)
{
    return ReadFor(nMs, [](const std::string&) { return false; });
}

bool EndsWith(const std::string& str, const std::string& strEnd)
{
    // The size check comes first so the subtraction cannot wrap; for example, "ab" against "b"
    // compares only the last byte, and any string ends with "".
    return str.size() >= strEnd.size() && str.compare(str.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
}

std::string TranscriptHex(const std::string& strBytes)
{
    static const char acHex[] = "0123456789abcdef";
    std::string strHex;
    for (char c : strBytes) {
        // The cast to BYTE keeps chars above 0x7f from indexing before the table; '?' then '\n'
        // give "3f0a", as in the transcript line " > 19200 3f0a".
        strHex += acHex[BYTE(c) >> 4];
        strHex += acHex[BYTE(c) & 0x0F];
    }
    return strHex;
}
