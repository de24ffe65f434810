#pragma once
// The run's progress bar for a terminal front end. The run's progress messages set the
// range, the position and whether the bar is shown; the display works out the percentage
// and the time left, and a subclass draws them: a redrawn bar on a terminal, a line at every
// tenth when the output is a file or a pipe.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "platform/Clock.h"

class CProgressDisplay {
public:
    CProgressDisplay(std::ostream& out, CClock& clock) : m_out(out), m_clock(clock) {}
    virtual ~CProgressDisplay() = default;
    CProgressDisplay(const CProgressDisplay&) = delete;
    CProgressDisplay& operator=(const CProgressDisplay&) = delete;

    void SetRange(int nLower, int nUpper);
    void SetPos(int nPos);
    void Show(bool bShow);

    // A whole line of text (a status, a warning); the progress stays below it.
    virtual void PrintLine(const std::string& strText) = 0;
    // Leaves the cursor at the start of an empty line, for a question; the progress comes
    // back with its next change.
    virtual void ClearLine() = 0;

protected:
    virtual void OnRangeSet() = 0;
    virtual void Update() = 0;

    bool IsShown() const { return m_bShown && m_bRange; }
    int Percent() const;
    // At the rate since the range was set; -1 before anything has moved.
    int64_t MsLeft() const;

    std::ostream& m_out;

private:
    int64_t Done() const;
    int64_t Total() const;

    CClock& m_clock;
    bool m_bShown = true;
    bool m_bRange = false;  // nothing to show before the first range
    int m_nLower = 0;
    int m_nUpper = 0;
    int m_nPos = 0;
    uint64_t m_nRangeSetMs = 0;
};

// Redraws one line in place: "[#####-----]  50%  0:01:10 left".
class CTerminalProgressBar final : public CProgressDisplay {
public:
    CTerminalProgressBar(std::ostream& out, CClock& clock, int nColumns)
        : CProgressDisplay(out, clock), m_nColumns(nColumns)
    {
    }

    void PrintLine(const std::string& strText) override;
    void ClearLine() override;

private:
    void OnRangeSet() override {}
    void Update() override;
    std::string Render() const;

    int m_nColumns;
    std::string m_strDrawn;  // empty: nothing on the current line
};

// "Progress: 40% (0:02:00 left)" once at each tenth reached.
class CProgressLines final : public CProgressDisplay {
public:
    using CProgressDisplay::CProgressDisplay;

    void PrintLine(const std::string& strText) override;
    void ClearLine() override {}

private:
    void OnRangeSet() override { m_nTenths = 0; }
    void Update() override;

    int m_nTenths = 0;  // the last tenth reported
};

// The bar on a terminal, lines otherwise.
std::unique_ptr<CProgressDisplay> MakeProgressDisplay(std::ostream& out, CClock& clock, int nOutputFd);
