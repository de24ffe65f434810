#pragma once
// A far end a test scripts: "when these bytes have arrived, answer those after so many
// milliseconds". It answers at the installer's current speed and logs every byte it
// receives with its arrival time, so a test can check what was written and when.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/SimLine.h"

class CScriptedPeer : public CSimPeer {
public:
    using Match = std::function<bool(const std::string& strSinceLastMatch)>;

    struct CArrival {
        uint64_t m_nTimeNs;  // when the byte's last bit arrived
        BYTE m_byte;
        DWORD m_dwBaud;
    };
    // Bytes that came back to back, as one write puts them on the line.
    struct CBurst {
        uint64_t m_nStartNs;  // when the first byte's start bit began
        uint64_t m_nEndNs;    // when the last byte had arrived
        DWORD m_dwBaud;
        std::string m_strBytes;
    };

    explicit CScriptedPeer(CSimLine& line);
    ~CScriptedPeer() override;
    CScriptedPeer(const CScriptedPeer&) = delete;
    CScriptedPeer& operator=(const CScriptedPeer&) = delete;

    // When the bytes received since the last match end with strMatch, answer strAnswer
    // nDelayMs later (an empty answer just consumes the match). Rules are tried in the
    // order given; one with nTimes >= 0 serves that many matches and is then passed over.
    CScriptedPeer& On(const std::string& strMatch, const std::string& strAnswer, DWORD nDelayMs = 0,
                      int nTimes = -1);
    // The same with a test of everything received since the last match.
    CScriptedPeer& OnWhen(Match match, const std::string& strAnswer, DWORD nDelayMs = 0, int nTimes = -1);

    void OnByte(BYTE byte, DWORD dwInstallerBaud) override;

    const std::vector<CArrival>& Log() const { return m_log; }
    std::string Received() const;
    std::vector<CBurst> Bursts() const;
    // Bytes no rule took: those before a matched ending, and those since the last match.
    std::string Unmatched() const { return m_strUnmatched + m_strSinceMatch; }

private:
    struct CRule {
        Match m_match;
        size_t m_nSuffixLength;  // bytes the rule takes from the end; all when 0
        std::string m_strAnswer;
        DWORD m_nDelayMs;
        int m_nTimesLeft;
    };
    void Answer(const std::string& strAnswer, DWORD nDelayMs);

    CSimLine& m_line;
    std::vector<CRule> m_rules;
    std::vector<CArrival> m_log;
    std::string m_strSinceMatch;
    std::string m_strUnmatched;
};
