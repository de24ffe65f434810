/*
 * Keeps the progress range, position and visibility that both displays share, and derives the
 * percent and the time left from them. It picks a terminal bar or plain lines depending on whether
 * the output is a terminal.
 */
#include "cli/ProgressDisplay.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

void CProgressDisplay::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
    // A new range puts the position back at its start and restarts the clock used for the time
    // left.
    m_nPos = nLower;
    m_bRange = true;
    m_nRangeSetMs = m_clock.NowMs();
    OnRangeSet();
    Update();
}

void CProgressDisplay::SetPos(int nPos)
{
    m_nPos = nPos;
    Update();
}

void CProgressDisplay::Show(bool bShow)
{
    m_bShown = bShow;
    Update();
}

// A position outside the range shows as its nearer end, as a progress bar control does.
int64_t CProgressDisplay::Done() const
{
    // Example: with range 10 to 20, position 25 counts as 10 done, which is 100%.
    return std::clamp<int64_t>(m_nPos, m_nLower, std::max(m_nLower, m_nUpper)) - m_nLower;
}

int64_t CProgressDisplay::Total() const
{
    return int64_t(m_nUpper) - m_nLower;
}

int CProgressDisplay::Percent() const
{
    return Total() <= 0 ? 0 : int(Done() * 100 / Total());
}

int64_t CProgressDisplay::MsLeft() const
{
    const int64_t nElapsedMs = int64_t(m_clock.NowMs() - m_nRangeSetMs);
    // -1 means unknown; Render then shows no time.
    if (Total() <= 0 || Done() == 0 || nElapsedMs == 0)
        return -1;
    // A linear estimate: 30000 ms elapsed for 25 done of 100 gives 30000*75/25 = 90000 ms left.
    return nElapsedMs * (Total() - Done()) / Done();
}

std::unique_ptr<CProgressDisplay> MakeProgressDisplay(std::ostream& out, CClock& clock, int nOutputFd)
{
    if (!isatty(nOutputFd))
        return std::make_unique<CProgressLines>(out, clock);
    winsize size{};
    // Falls back to 80 columns when the size cannot be read or is reported as 0.
    const int nColumns = ioctl(nOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    return std::make_unique<CTerminalProgressBar>(out, clock, nColumns);
}
