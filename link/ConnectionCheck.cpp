// CheckConnectTo: what answers on the named port now, at whichever speed it answers.
#include "link/ModelTable.h"
#include "link/TraceScope.h"
#include "link/UnitQuery.h"

namespace {
constexpr int kLoaderBannerDelayMs = 450;
constexpr DWORD kLoaderBannerSize = 45;
constexpr UINT kBootBannerTimeoutMs = 100;
constexpr int kBootBannerSize = 45;

// The ISP loader names itself for "S".
bool AskLoaderBanner(CSerialPort& port, std::string* pMatch)
{
    port.WritePort("S", 1);
    port.Delay(kLoaderBannerDelayMs);
    char achBanner[kLoaderBannerSize];
    DWORD nRead = 0;
    port.ReadPort(achBanner, kLoaderBannerSize, &nRead);
    std::string strBanner(achBanner, nRead);
    if (!Contains(strBanner, "ISP"))
        return false;
    port.m_nPortState = PORT_STATE_LOADER;
    *pMatch = strBanner;
    return true;
}

// The video board's boot loader names itself for "V\n".
bool AskBootBanner(CSerialPort& port, std::string* pMatch)
{
    port.WritePort("V\n", 2);
    char szLine[kBootBannerSize + 1];
    port.ReadReplyLine(kBootBannerTimeoutMs, szLine, kBootBannerSize);
    std::string strLine(szLine);
    if (!port.ParseBootBanner(strLine))
        return false;
    port.m_nPortState = PORT_STATE_BOOT_LOADER;
    *pMatch = strLine;
    return true;
}

// One query; true when its reply (or the banner it leads to) is a match.
bool QueryMatches(CSerialPort& port, std::string* pMatch, int* pnInvalid)
{
    std::string strReply = QueryUnit(port);
    switch (ClassifyQueryReply(port, strReply)) {
    case EQueryReply::Banner:
    case EQueryReply::IspBanner:
        *pMatch = strReply;
        return true;
    case EQueryReply::InvalidCommand:
        ++*pnInvalid;
        return false;
    case EQueryReply::LoaderPrompt:
        return AskLoaderBanner(port, pMatch);
    case EQueryReply::BootPrompt:
        return AskBootBanner(port, pMatch);
    case EQueryReply::Unknown:
        break;
    }
    return false;
}

// Up to three queries at the port's speed; true when something was recognised.
bool IdentifyAtSpeed(CSerialPort& port)
{
    std::string strMatch;
    int nInvalid = 0;
    for (int i = 0; i < QUERIES_PER_SPEED; ++i) {
        if (QueryMatches(port, &strMatch, &nInvalid))
            return AssumeFamilyModel(port, strMatch, false) || Contains(strMatch, "DVB BOOT");
    }
    // Only the debug interpreter refuses the query every time.
    if (nInvalid < QUERIES_PER_SPEED)
        return false;
    port.m_nPortState = PORT_STATE_DEBUG;
    return true;
}
}  // namespace

int CSerialPort::CheckConnectTo(int nStartSpeedIndex)
{
    CTraceScope scope(*this, "CSerialPort::CheckConnectTo");
    // An index outside the table would never come round again.
    const int nStart = int(unsigned(nStartSpeedIndex) % SPEED_INDEX_COUNT);
    m_nSpeedIndex = nStart;
    std::string strScratch;
    if (!IsPortOpen())
        ReopenPort(&strScratch);
    m_bNoWaitReads = 0;
    do {
        if (!ConfigurePort())
            return 0;
        if (IdentifyAtSpeed(*this))
            return 1;
        m_nSpeedIndex = (m_nSpeedIndex + 1) % SPEED_INDEX_COUNT;
    } while (m_nSpeedIndex != nStart);
    return 0;
}
