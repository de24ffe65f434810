#pragma once
// The DSP host commands on a scripted unit in its debug interpreter at 19200 bit/s.
#include <string>
#include <vector>

#include "link/UnitLinkFixture.h"

// What the status text holds before an operation that may leave it.
inline const std::string DSP_STATUS_BEFORE = "(status before)";

class CDspHostTest : public CUnitLinkTest {
protected:
    void SetUp() override
    {
        CUnitLinkTest::SetUp();
        m_strProgram = "debug";
        OpenAtSpeed(0);
        m_port.m_nPortState = PORT_STATE_DEBUG;
        m_strStatus = DSP_STATUS_BEFORE;
    }
    // The unit answers strCommand with the replies in turn (none: it stays silent).
    void Replies(const std::string& strCommand, const std::vector<std::string>& astrReplies)
    {
        for (const std::string& strReply : astrReplies)
            Rule("debug", kAnyBaud, strCommand, strReply, "", 1);
    }
};
