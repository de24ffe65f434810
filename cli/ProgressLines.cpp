#include "cli/DurationText.h"
#include "cli/ProgressDisplay.h"

void CProgressLines::PrintLine(const std::string& strText)
{
    m_out << strText << '\n' << std::flush;
}

// A position that goes back (a step starting over) is reported again as it climbs.
void CProgressLines::Update()
{
    if (!IsShown())
        return;
    const int nTenths = Percent() / 10;
    if (nTenths < m_nTenths)
        m_nTenths = nTenths;
    if (nTenths <= m_nTenths)
        return;
    m_nTenths = nTenths;
    m_out << "Progress: " << nTenths * 10 << '%';
    const int64_t nMsLeft = MsLeft();
    if (nMsLeft >= 0 && nTenths < 10)
        m_out << " (" << DurationText(uint64_t(nMsLeft)) << " left)";
    m_out << '\n' << std::flush;
}
