/*
 * Drives DSP host commands over the CSerialPort that CDspHost holds. Ask sends one line with the
 * core's address prefix and strips the reply's newline, and AskValue reads that reply as hex.
 * Fill, Checksum, Erase and WriteBlock are built on AskValue. ProgramBlock chains them in a fixed
 * order and stops at the first mismatch: fill the staging buffer, check its checksum, write the
 * flash block, then check the flash checksum. Erase and WriteBlock each send two setup commands
 * and then wait through PollUntilDone, and the fixtures attach a CDspHost to a bench port that has
 * been switched to programming speed.
 */
#include "DspHostFixture.h"

#include <cstdio>
#include <cstdlib>

#include "link/LinkChecksum.h"

namespace {
// Formats up to four unsigned values into a 64-byte buffer, and snprintf cuts off anything longer.
// Formats with fewer conversions ignore the unused trailing arguments.
std::string Format(const char* pszFormat, unsigned nFirst, unsigned nSecond = 0, unsigned nThird = 0,
                   unsigned nFourth = 0)
{
    char sz[64];
    std::snprintf(sz, sizeof sz, pszFormat, nFirst, nSecond, nThird, nFourth);
    return sz;
}
}  // namespace

std::string CDspHost::Ask(int nCore, const std::string& strCommand, UINT nTimeout)
{
    const std::string strLine = m_port.GetDSPAddressPrefix(nCore) + strCommand + "\n";
    // Zero-filled and one byte larger than the 64 passed as the read limit, so a reply that fills
    // the limit is still terminated.
    char acReply[65] = {};
    m_port.WriteToVOVAndWaitFor(strLine.data(), int(strLine.size()), nTimeout, acReply, 64, 1, 2);
    std::string strReply = acReply;
    if (!strReply.empty() && strReply.back() == '\n')
        strReply.pop_back();
    return strReply;
}

long CDspHost::AskValue(const std::string& strCommand, UINT nTimeout)
{
    const std::string strReply = Ask(0, strCommand, nTimeout);
    // An empty reply becomes -2, which PollUntilDone treats like a zero reply: not done yet.
    return strReply.empty() ? -2 : long(std::strtoul(strReply.c_str(), nullptr, 16));
}

bool CDspHost::Fill(uint32_t dwAddress, const uint32_t* pdwWords, size_t nWords)
{
    for (size_t nDone = 0; nDone < nWords;) {
        // Each run holds at most 13 words, so 30 words go out as runs of 13, 13 and 4.
        const unsigned nRun = unsigned(std::min<size_t>(13, nWords - nDone));
        // The first digit is the run length plus 2, and the final field is the start address in
        // six hex digits. A 13-word run at 0x1000 starts "fc5000d001000", which is the command the
        // host-command sim test sends.
        std::string strCommand = Format("%01xc%01x000%01x%06x", nRun + 2, 1 + 4, nRun, unsigned(dwAddress));
        for (unsigned i = 0; i < nRun; ++i)
            strCommand += Format("%06x", unsigned(pdwWords[nDone + i]));
        // A single-word run must echo its address, and a longer run must echo its second-to-last
        // word: words 1, 2, 3, 4 echo 3.
        const long nEcho = nRun == 1 ? long(dwAddress) : long(pdwWords[nDone + nRun - 2]);
        if (AskValue(strCommand) != nEcho)
            return false;
        nDone += nRun;
        // The address counts words, not bytes, so it moves by the run length.
        dwAddress += nRun;
    }
    return true;
}

long CDspHost::Checksum(int nSpace, uint32_t dwAddress, uint32_t dwCount)
{
    // The timeout grows with the count: 7000 words wait 7000 / 7 + 2000 = 3000.
    const std::string strReply = Ask(0, Format("z%06x%06x%01x", dwAddress, dwCount, unsigned(nSpace)), dwCount / 7 + 2000);
    return strReply.empty() ? -2 : long(std::strtoul(strReply.c_str(), nullptr, 16));
}

int CDspHost::Erase()
{
    // Both setup commands must echo their values before any polling starts; either mismatch
    // returns -1 at once.
    if (AskValue("3c50001000100000000") != 0x100 || AskValue("4c40002000048000400400000") != 0x400)
        return -1;
    return PollUntilDone("3850001000100000000");
}

int CDspHost::WriteBlock(uint32_t dwFlashAddress, uint32_t dwCount)
{
    // This command carries the flash address and the word count, and must echo the address.
    if (AskValue(Format("5c50003000101000000%06x%06x", dwFlashAddress, dwCount)) != long(dwFlashAddress) ||
        AskValue("4c40002000048000500400000") != 0x500)
        return -1;
    return PollUntilDone("3850001000101000000");
}

bool CDspHost::ProgramBlock(uint32_t dwFlashAddress, const uint32_t* pdwWords, size_t nWords)
{
    // Computed once and compared against both the staged words and the flashed words.
    const long nSum = long(WordsChecksum(pdwWords, nWords));
    // The && chain stops at the first failure, so a bad fill or a bad staging checksum means flash
    // is never written.
    return Fill(STAGING_BUFFER, pdwWords, nWords) && Checksum(1, STAGING_BUFFER, uint32_t(nWords)) == nSum &&
           WriteBlock(dwFlashAddress, uint32_t(nWords)) >= 0 && Checksum(1, dwFlashAddress, uint32_t(nWords)) == nSum;
}

int CDspHost::PollUntilDone(const char* pszPoll)
{
    for (int nPoll = 1; nPoll <= POLL_LIMIT; ++nPoll) {
        const long nValue = AskValue(pszPoll);
        // The returned count starts at 1, so a routine that finishes on its first poll returns 1.
        if (nValue != 0 && nValue != -2)
            return nPoll;
    }
    return -1;
}

uint32_t WordsChecksum(const uint32_t* pdwWords, size_t nWords)
{
    std::vector<uint8_t> abBytes;
    // Each word becomes 4 bytes, lowest first: 0x00123456 gives 56 34 12 00.
    for (size_t i = 0; i < nWords; ++i)
        for (int nByte = 0; nByte < 4; ++nByte)
            abBytes.push_back(uint8_t(pdwWords[i] >> (8 * nByte)));
    // The table is built on every call, so no earlier call is needed before the checksum.
    BuildLinkChecksumTable();
    return LinkChecksum(abBytes.data(), abBytes.size());
}

void ToProgrammingSpeed(CSerialPort& port)
{
    // The speed request goes out at the current speed, and only then does the port switch to index
    // 7 so both ends match.
    ASSERT_EQ(port.WriteToVOVAndWait("SSB7\n", 5, 500), 1);
    port.m_nSpeedIndex = 7;
    ASSERT_EQ(port.ConfigurePort(), 1);
    port.m_nPortState = PORT_STATE_APPLICATION;
    port.m_bNoWaitReads = 1;
    ASSERT_EQ(port.SetPortTimeouts(), 1);
}

void CDspProgrammingTest::Start(const std::string& strScenario, const std::string& strFaults)
{
    // The bench port is created first because CDspHost keeps a reference to its port. The speed
    // change comes last, through that same port.
    m_pBenchPort = std::make_unique<CBenchPort>(strScenario, strFaults);
    m_pDsp = std::make_unique<CDspHost>(Port());
    ToProgrammingSpeed(Port());
}

void CDspBenchTest::ExpectReplies(const std::vector<CDspReply>& aReplies)
{
    for (const CDspReply& reply : aReplies)
        EXPECT_EQ(Exchange(reply.m_pszLine), reply.m_pszReply) << reply.m_pszLine;
}
