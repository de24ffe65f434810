// The identification query and what its reply says.
#include "link/UnitQuery.h"

#include "link/HardwareFlags.h"
#include "link/ModelTable.h"

namespace {
constexpr int kReplyDelayMs = 500;
// A single read after the delay, so bytes arriving later are left for the next read.
constexpr DWORD kReplyReadSize = 64;
// Replies of 3 to 5 bytes are Unknown without any banner search.
constexpr size_t kShortestBanner = 6;

void TakeBanner(CSerialPort& port, const CBannerFlags& banner, int nPortState)
{
    // Sets the port state, applies the banner's set and clear masks to the hardware flags, then
    // assumes the banner's model.
    port.m_nPortState = nPortState;
    ChangeFlags(port.m_wHardwareFlags, banner.m_wSet, banner.m_wClear);
    port.AssumeModel(banner.m_nModel);
}

EQueryReply ClassifyPrompt(const std::string& strReply)
{
    // Compares only the first two characters; it is reached only for replies exactly two bytes
    // long.
    if (strReply.compare(0, 2, "??") == 0)
        return EQueryReply::LoaderPrompt;
    if (strReply.compare(0, 2, "!\n") == 0)
        return EQueryReply::BootPrompt;
    return EQueryReply::Unknown;
}
}  // namespace

std::string QueryUnit(CSerialPort& port)
{
    DWORD nWritten = 0;
    port.WakeAndWrite("?\n", 2, &nWritten);
    port.Delay(kReplyDelayMs);
    char achReply[kReplyReadSize];
    DWORD nRead = 0;
    port.ReadPort(achReply, kReplyReadSize, &nRead);
    return std::string(achReply, nRead);
}

EQueryReply ClassifyQueryReply(CSerialPort& port, const std::string& strReply)
{
    if (strReply.size() == 2)
        return ClassifyPrompt(strReply);
    if (strReply.size() < kShortestBanner)
        return EQueryReply::Unknown;
    // The application banner is tested before the programmer and ISP tables, so a reply that
    // matches several takes the application branch.
    if (IsApplicationBanner(strReply)) {
        port.m_nPortState = PORT_STATE_APPLICATION;
        // -1 means no application speed has been recorded yet, so the first application banner
        // fixes it at the current speed.
        if (port.m_nAppSpeedIndex == -1)
            port.m_nAppSpeedIndex = port.m_nSpeedIndex;
        return EQueryReply::Banner;
    }
    if (const CBannerFlags* pBanner = FindBanner(strReply, g_aProgrammerBanners, PROGRAMMER_BANNER_COUNT)) {
        TakeBanner(port, *pBanner, PORT_STATE_PROGRAMMER);
        return EQueryReply::Banner;
    }
    if (const CBannerFlags* pBanner = FindBanner(strReply, g_aIspBanners, ISP_BANNER_COUNT)) {
        TakeBanner(port, *pBanner, PORT_STATE_LOADER);
        return EQueryReply::IspBanner;
    }
    // "Invalid Command" marks the debug interpreter.
    return Contains(strReply, "Invalid Command") ? EQueryReply::InvalidCommand : EQueryReply::Unknown;
}

bool AssumeFamilyModel(CSerialPort& port, const std::string& strMatch, bool bProbeList)
{
    if (!NamesFamily(strMatch, bProbeList))
        return false;
    port.AssumeModel(DecodeModel(strMatch, bProbeList));
    if (port.m_nPortState == PORT_STATE_LOADER)
        SetFlagIf(port.m_wHardwareFlags, HWF_240V, Contains(strMatch, "240V"));
    return true;
}
