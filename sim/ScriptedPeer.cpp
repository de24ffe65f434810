/*
 * Each byte the line delivers is logged and added to the text since the last match. The first
 * rule, in the order given, whose test accepts that text consumes it and schedules its answer on
 * the line's scheduler. The constructor connects the peer to the line and the destructor
 * disconnects it. Received and Bursts rebuild their views from the log on every call.
 */
#include "sim/ScriptedPeer.h"

CScriptedPeer::CScriptedPeer(CSimLine& line) : m_line(line)
{
    m_line.Connect(this);
}

CScriptedPeer::~CScriptedPeer()
{
    m_line.Connect(nullptr);
}

CScriptedPeer& CScriptedPeer::On(const std::string& strMatch, const std::string& strAnswer, DWORD nDelayMs,
                                 int nTimes)
{
    // The rule matches when the received text ends with strMatch, so an empty strMatch matches
    // after every byte.
    Match endsWith = [strMatch](const std::string& strSince) {
        return strSince.size() >= strMatch.size() &&
               strSince.compare(strSince.size() - strMatch.size(), strMatch.size(), strMatch) == 0;
    };
    m_rules.push_back(CRule{endsWith, strMatch.size(), strAnswer, nDelayMs, nTimes});
    return *this;
}

CScriptedPeer& CScriptedPeer::OnWhen(Match match, const std::string& strAnswer, DWORD nDelayMs, int nTimes)
{
    m_rules.push_back(CRule{std::move(match), 0, strAnswer, nDelayMs, nTimes});
    return *this;
}

void CScriptedPeer::OnByte(BYTE byte, DWORD dwInstallerBaud)
{
    m_log.push_back(CArrival{m_line.Scheduler().Now(), byte, dwInstallerBaud});
    m_strSinceMatch += char(byte);
    for (CRule& rule : m_rules) {
        if (rule.m_nTimesLeft == 0 || !rule.m_match(m_strSinceMatch))
            continue;
        // A negative count is never decremented, so such a rule never runs out.
        if (rule.m_nTimesLeft > 0)
            --rule.m_nTimesLeft;
        // A suffix rule leaves the bytes before its ending in the unmatched text; e.g. "xyOK" with
        // strMatch "OK" adds "xy". An OnWhen rule (length 0) takes everything.
        if (rule.m_nSuffixLength != 0)
            m_strUnmatched += m_strSinceMatch.substr(0, m_strSinceMatch.size() - rule.m_nSuffixLength);
        m_strSinceMatch.clear();
        Answer(rule.m_strAnswer, rule.m_nDelayMs);
        return;
    }
}

void CScriptedPeer::Answer(const std::string& strAnswer, DWORD nDelayMs)
{
    if (strAnswer.empty())
        return;
    // The speed is taken when the answer starts, as a unit sends at the speed it runs at.
    m_line.Scheduler().After(uint64_t(nDelayMs) * SIM_NS_PER_MS,
                             [this, strAnswer] { m_line.SendToInstaller(strAnswer, m_line.InstallerBaud()); });
}

std::string CScriptedPeer::Received() const
{
    std::string str;
    for (const CArrival& arrival : m_log)
        str += char(arrival.m_byte);
    return str;
}

std::vector<CScriptedPeer::CBurst> CScriptedPeer::Bursts() const
{
    std::vector<CBurst> bursts;
    for (const CArrival& arrival : m_log) {
        uint64_t nByteNs = SimByteTimeNs(arrival.m_dwBaud);
        // Byte end times are rounded down from the burst start, so allow a nanosecond.
        bool bJoins = !bursts.empty() && bursts.back().m_dwBaud == arrival.m_dwBaud &&
                      arrival.m_nTimeNs <= bursts.back().m_nEndNs + nByteNs + 1;
        // A new burst is dated one byte time before its first byte arrived; e.g. at 9600 baud that
        // is 1145833 ns.
        if (!bJoins)
            bursts.push_back(CBurst{arrival.m_nTimeNs - nByteNs, arrival.m_nTimeNs, arrival.m_dwBaud, {}});
        bursts.back().m_nEndNs = arrival.m_nTimeNs;
        bursts.back().m_strBytes += char(arrival.m_byte);
    }
    return bursts;
}
