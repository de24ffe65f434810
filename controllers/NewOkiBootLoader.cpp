// The new OKI boot loader, which runs from the video board's external flash: confirmed
// when it already runs, started from the internal boot loader when it does not.
#include <string>

#include "controllers/OkiBootLoaderLink.h"
#include "link/AskAndWait.h"
#include "link/HardwareFlags.h"

namespace {
const char kCannotConnectText[] = "Cannot connect to new OKI boot loader in external FLASH";
const char kFoundText[] = "New OKI boot loader found";
const char kWrongText[] = "Wrong OKI boot loader found - contact factory";
const float kOldestNewLoaderVersion = 0.07f;
constexpr int kBannerTries = 4;
constexpr int kStartedBannerTries = 3;
constexpr UINT kWakeTimeoutMs = 50;
constexpr int kWakeReplySize = 4;

// The delays of the start differ with the video processor the board carries.
struct CLoaderStartTiming {
    int m_nAfterStartMs;
    UINT m_nCollectMs;
    int m_nAfterWakeMs;
};
constexpr CLoaderStartTiming kGf9452Timing = {300, 800, 2000};
constexpr CLoaderStartTiming kOtherTiming = {45, 2500, 0};

bool NewLoaderRuns(const CSerialPort& port)
{
    return (port.m_wHardwareFlags & HWF_NEW_LOADER) != 0;
}

// The banner of the boot loader that answers now; true when it is accepted.
bool IdentifyBootLoader(CSerialPort& port)
{
    std::string strBanner;
    for (int nTry = 0; nTry < kBannerTries && strBanner.find("DVB BOOT") == std::string::npos; ++nTry) {
        if (!SendOkiSetUpCommands(port))
            return false;
        strBanner = AskOkiBanner(port, 0);
    }
    if (port.ParseBootBanner(strBanner))
        return true;
    std::string strScratch;
    return port.ConnectOKIBootLoader(&strScratch, 0, 0) != 0;
}

// "B" starts the new boot loader; true when anything answered the wake-ups.
bool StartNewLoader(CSerialPort& port)
{
    if (!SendOkiSetUpCommands(port))
        return false;
    const CLoaderStartTiming& timing =
        (port.m_wHardwareFlags & (HWF_GF9452 | HWF_GF9452V)) != 0 ? kGf9452Timing : kOtherTiming;
    WriteStraight(port, "dwwvB;\n");
    port.Delay(timing.m_nAfterStartMs);
    WriteStraight(port, "dwwvb;\n");
    port.Delay(timing.m_nAfterWakeMs);
    return WriteUntilOkiPrompt(port, timing.m_nCollectMs).m_bAnyReply;
}

bool NewLoaderAnswers(CSerialPort& port)
{
    AskUnit(port, "dwwvb;\n", kWakeTimeoutMs, kWakeReplySize, 0, 3);
    for (int nTry = 0; nTry < kStartedBannerTries; ++nTry)
        if (port.ParseBootBanner(AskOkiBanner(port, 0)) && NewLoaderRuns(port))
            return true;
    return false;
}
}  // namespace

int CSerialPort::ConnectNewOKIBootLoader(std::string* status)
{
    *status = kCannotConnectText;
    if ((m_wHardwareFlags & HWF_NEEDS_NEW_LOADER) == 0) {
        // Only a boot loader above 0.07 serves without the new one.
        bool bNewEnough = m_fBootLoaderVersion > kOldestNewLoaderVersion;
        *status = bNewEnough ? kFoundText : kWrongText;
        return bNewEnough ? 1 : 0;
    }
    if (m_nPortState != PORT_STATE_BOOT_LOADER || !IdentifyBootLoader(*this))
        return 0;
    if (NewLoaderRuns(*this) || (StartNewLoader(*this) && NewLoaderAnswers(*this))) {
        *status = kFoundText;
        return 1;
    }
    return 0;
}
