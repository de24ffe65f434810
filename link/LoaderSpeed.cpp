// SwitchLoaderSpeed: the ISP loader and the port together between 19200 and 115200 bit/s.
#include "link/IspLoader.h"
#include "link/ModelTable.h"
#include "link/SerialPort.h"

// Rows go from the highest lowest version down, since LoaderSpeedBytes takes the first row at or
// below the version: 305 gets the 300 row, 250 the 200 row, 150 none.
const CLoaderSpeedBytes g_aLoaderSpeedBytes[LOADER_SPEED_ROW_COUNT] = {
    {300, 0x04, 0x1D},
    {200, 0x01, 0x0B},
};

// A reply holding any of these as a substring counts as the loader answering at the new speed.
const char* const g_apszAcceptedIspBanners[ACCEPTED_ISP_BANNER_COUNT] = {
    "VOV ISP",          "VOV 20 ISP",       "VOV 30 ISP",         "VOV 40 ISP",       "VOV 40rur ISP",
    "VOV 50rur ISP",    "VOV 50 ISP",       "VOV 50v2 ISP",       "VOV 50v3 ISP",     "ZIDURUZER T2v3 ISP",
    "ZIDURUZER T1 ISP", "ZIDURUZER T2 ISP", "ZIDURUZER T2v2 ISP",
};

namespace {
const char kChangedText[] = "Loader Baud Rate Changed";
const char kConfigureFailedText[] = "Failed to switch to 115200 kbs";
const char kSilentText[] = "Ziduruzer T2v loader not responding";
const char kSilentFastText[] = "Ziduruzer T2v loader not responding at 115200 kbs";
constexpr int kAttempts = 3;
constexpr int kFastSpeedIndex = 7;
constexpr int kBannerDelayMs = 45;
constexpr DWORD kBannerSize = 45;

bool HoldsAcceptedBanner(const std::string& strReply)
{
    for (const char* pszBanner : g_apszAcceptedIspBanners)
        if (Contains(strReply, pszBanner))
            return true;
    return false;
}

// Its result is not used: a loader that did not take it is found silent below.
void SendSpeedCommand(CSerialPort& port, bool bFast)
{
    const CLoaderSpeedBytes* pBytes = LoaderSpeedBytes(port.m_nLoaderVersion);
    if (pBytes == nullptr)
        return;
    const char achCommand[] = {'h', char(bFast ? pBytes->m_bToFast : pBytes->m_bToSlow)};
    port.WriteAndCheckCR(achCommand, sizeof achCommand);
}

std::string AskBanner(CSerialPort& port)
{
    // Stale input is dropped so it cannot pass as a banner; after 45 ms a single read takes at
    // most 45 bytes.
    port.DrainInput(0);
    port.WritePort("S", 1);
    port.Delay(kBannerDelayMs);
    char achBanner[kBannerSize];
    DWORD nRead = 0;
    port.ReadPort(achBanner, kBannerSize, &nRead);
    return std::string(achBanner, nRead);
}

enum class EAttempt { Switched, Failed, Again };

EAttempt TrySwitch(CSerialPort& port, bool bFast, std::string* status)
{
    // The command goes out at the old speed; only then is the port reconfigured to the new index,
    // 7 for 115200 or 0 for 19200.
    SendSpeedCommand(port, bFast);
    if (!port.IsPortOpen())
        port.ReopenPort(status);
    port.m_nSpeedIndex = bFast ? kFastSpeedIndex : 0;
    if (!port.ConfigurePort()) {
        *status = COMMUNICATION_ERROR_TEXT;
        port.ClosePort();
        return EAttempt::Failed;
    }
    // Normal read time-outs are restored before the banner read.
    port.m_bNoWaitReads = 0;
    if (!port.SetPortTimeouts() && !port.ReopenPort(status))
        return EAttempt::Failed;
    std::string strBanner = AskBanner(port);
    if (HoldsAcceptedBanner(strBanner)) {
        *status = kChangedText;
        port.m_nPortState = PORT_STATE_LOADER;
        return EAttempt::Switched;
    }
    // Silence with a port that cannot be reconfigured fails at once; any other unaccepted reply
    // leads to another attempt.
    if (strBanner.empty() && !port.ConfigurePort()) {
        *status = kConfigureFailedText;
        port.ClosePort();
        return EAttempt::Failed;
    }
    return EAttempt::Again;
}
}  // namespace

const CLoaderSpeedBytes* LoaderSpeedBytes(int nLoaderVersion)
{
    for (const CLoaderSpeedBytes& row : g_aLoaderSpeedBytes)
        if (nLoaderVersion >= row.m_nLowestVersion)
            return &row;
    return nullptr;
}

// Up to three attempts; when none brings an accepted banner the port is closed with a text naming
// the wanted speed.
int CSerialPort::SwitchLoaderSpeed(int bFast, std::string* status)
{
    for (int nAttempt = 0; nAttempt < kAttempts; ++nAttempt) {
        switch (TrySwitch(*this, bFast != 0, status)) {
        case EAttempt::Switched:
            return 1;
        case EAttempt::Failed:
            return 0;
        case EAttempt::Again:
            break;
        }
    }
    *status = bFast ? kSilentFastText : kSilentText;
    ClosePort();
    return 0;
}
