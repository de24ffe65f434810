#pragma once
// A CSerialPort named "\\.\COM3" (closed) with a scripted unit on that line, in virtual
// time. The unit's rules can hang on which of its programs runs and at what speed, so a
// test plays a unit that changes program (application, loader, debug interpreter).
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "SimPortFixture.h"

constexpr DWORD kAnyBaud = 0;

class CUnitLinkTest : public CSimPortTest {
protected:
    void SetUp() override;
    // The port may be open on one of the other lines, which go first.
    void TearDown() override { m_port.ClosePort(); }

    // While the unit runs strProgram (any program when empty) at dwBaud (any with
    // kAnyBaud): when the bytes it received end with strEnd, it answers strAnswer and,
    // with strNext given, runs strNext from then on.
    void Rule(const std::string& strProgram, DWORD dwBaud, const std::string& strEnd, const std::string& strAnswer,
              const std::string& strNext = "", int nTimes = -1);
    // Another COM port with a line but nothing answering on it; its peer logs what came.
    CScriptedPeer& AddSilentPort(int nPortNumber);
    void OpenAtSpeed(int nSpeedIndex);

    // The speeds of the unit's write bursts (Writes()).
    std::vector<DWORD> WriteBauds() const;
    size_t Count(const std::string& strWrite) const;
    uint64_t NowMs() const { return m_clock.NowNs() / kMsNs; }

    std::deque<CSimLine> m_otherLines;
    std::deque<CScriptedPeer> m_otherPeers;
    std::string m_strProgram = "app";
};

std::string PortName(int nPortNumber);
