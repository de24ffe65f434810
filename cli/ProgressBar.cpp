#include <algorithm>
#include <cstdio>

#include "cli/DurationText.h"
#include "cli/ProgressDisplay.h"

namespace {
const char ERASE_LINE[] = "\r\x1b[K";
const int MIN_BAR_WIDTH = 10;
const size_t TAIL_WIDTH = 20;  // " 100%  0:00:00 left": the bar keeps its width as the time comes and goes
}  // namespace

void CTerminalProgressBar::PrintLine(const std::string& strText)
{
    ClearLine();
    m_out << strText << '\n';
    Update();
    m_out.flush();
}

void CTerminalProgressBar::ClearLine()
{
    if (m_strDrawn.empty())
        return;
    m_out << ERASE_LINE << std::flush;
    m_strDrawn.clear();
}

// Drawn again only when the text changes: positions come far faster than a line can show.
void CTerminalProgressBar::Update()
{
    if (!IsShown()) {
        ClearLine();
        return;
    }
    const std::string strLine = Render();
    if (strLine == m_strDrawn)
        return;
    m_out << '\r' << strLine << "\x1b[K" << std::flush;
    m_strDrawn = strLine;
}

// One column short of the width, so that the line never wraps.
std::string CTerminalProgressBar::Render() const
{
    char szPercent[8];
    std::snprintf(szPercent, sizeof szPercent, " %3d%%", Percent());
    std::string strTail = szPercent;
    const int64_t nMsLeft = MsLeft();
    if (nMsLeft >= 0 && Percent() < 100)
        strTail += "  " + DurationText(uint64_t(nMsLeft)) + " left";
    strTail.resize(std::max(strTail.size(), TAIL_WIDTH), ' ');
    const int nBar = std::max(MIN_BAR_WIDTH, m_nColumns - 3 - int(strTail.size()));
    const int nDone = nBar * Percent() / 100;
    return "[" + std::string(size_t(nDone), '#') + std::string(size_t(nBar - nDone), '-') + "]" + strTail;
}
