/*
 * Implements the unit-link fixture's helpers. Rules make the scripted unit answer only while it
 * runs a given program at a given installer baud, extra ports get lines with silent peers, and the
 * unit's bursts are reported as bytes or speeds. All rules share m_strProgram, so a rule that
 * matches can change the program that later matches see.
 */
#include "UnitLinkFixture.h"

#include <algorithm>

std::string PortName(int nPortNumber)
{
    // Example: 3 gives the runtime string \\.\COM3, since each doubled backslash in the literal is
    // one character.
    return "\\\\.\\COM" + std::to_string(nPortNumber);
}

// Does not call CSimPortTest::SetUp, so the port stays closed until OpenAtSpeed or the code under
// test opens it.
void CUnitLinkTest::SetUp()
{
    m_devices.Connect(PortName(3), m_line);
    m_port.m_strPortName = PortName(3);
}

void CUnitLinkTest::Rule(const std::string& strProgram, DWORD dwBaud, const std::string& strEnd,
                         const std::string& strAnswer, const std::string& strNext, int nTimes)
{
    // The arguments are copied into the closure, so the rule outlives this call. this is captured,
    // so the program and baud are read when the rule is tried, not when it is added.
    auto match = [this, strProgram, dwBaud, strEnd, strNext](const std::string& strSince) {
        // The size check comes first, so a short strSince never reaches compare with a
        // wrapped-around offset.
        bool bEnds = strSince.size() >= strEnd.size() &&
                     strSince.compare(strSince.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
        if (!bEnds || (!strProgram.empty() && strProgram != m_strProgram) ||
            (dwBaud != kAnyBaud && dwBaud != m_line.InstallerBaud()))
            return false;
        // The program changes only when the rule matches, so the answer is picked in the old
        // program and later bytes are matched in the new one.
        if (!strNext.empty())
            m_strProgram = strNext;
        return true;
    };
    m_unit.OnWhen(match, strAnswer, 1, nTimes);
}

CScriptedPeer& CUnitLinkTest::AddSilentPort(int nPortNumber)
{
    // deque::emplace_back leaves earlier elements where they are, which matters because devices
    // and peers hold references to these lines.
    CSimLine& line = m_otherLines.emplace_back(m_scheduler);
    m_devices.Connect(PortName(nPortNumber), line);
    return m_otherPeers.emplace_back(line);
}

void CUnitLinkTest::OpenAtSpeed(int nSpeedIndex)
{
    m_port.m_nSpeedIndex = nSpeedIndex;
    // A failing ASSERT returns only from this helper, and the calling test goes on with the port
    // closed.
    ASSERT_EQ(m_port.ReopenPort(&m_strStatus), 1);
}

std::vector<DWORD> CUnitLinkTest::WriteBauds() const
{
    std::vector<DWORD> adw;
    // Same order as Writes(), so index i of both describes the same burst.
    for (const auto& burst : m_unit.Bursts())
        adw.push_back(burst.m_dwBaud);
    return adw;
}

size_t CUnitLinkTest::Count(const std::string& strWrite) const
{
    auto astr = Writes();
    // Only bursts equal to the whole string are counted; a burst with extra bytes does not count.
    return size_t(std::count(astr.begin(), astr.end(), strWrite));
}
