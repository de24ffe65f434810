// The video board's boot loader banner: video processor, boot loader version and which
// boot loader runs, turned into hardware flags; and the variant code they give.
#include <locale>
#include <sstream>

#include "link/HardwareFlags.h"
#include "link/ModelTable.h"
#include "link/SerialPort.h"

namespace {
// Single precision, as the version is held: a banner version of exactly 0.24 meets them.
constexpr float kLoaderVersion024 = 0.24f;
constexpr float kLoaderVersion007 = 0.07f;
constexpr size_t kVersionLength = 4;

void ApplyModelHd(uint16_t& wFlags, int nModel)
{
    switch (nModel) {
    case 9: case 2: case 1:
        ChangeFlags(wFlags, HWF_HD, 0);
        break;
    case 10: case 5: case 11: case 7: case 12: case 8:
        ChangeFlags(wFlags, 0, HWF_HD);
        break;
    default:
        break;
    }
}

// A found name sets its bit and leaves the other two.
void ApplyVideoProcessor(uint16_t& wFlags, const std::string& strBanner)
{
    if (Contains(strBanner, "GF9351"))
        ChangeFlags(wFlags, HWF_GF9351, 0);
    else if (Contains(strBanner, "GF9452v"))
        ChangeFlags(wFlags, HWF_GF9452V, 0);
    else if (Contains(strBanner, "GF9452"))
        ChangeFlags(wFlags, HWF_GF9452, 0);
    else
        ChangeFlags(wFlags, 0, HWF_GF9351 | HWF_GF9452 | HWF_GF9452V);
}

// Four characters from the one before the first "." read as a decimal number, taken only
// from inside the banner (a "." at its start or near its end gives fewer characters).
float BannerVersion(const std::string& strBanner, size_t nDot)
{
    std::istringstream digits(strBanner.substr(nDot == 0 ? 0 : nDot - 1, kVersionLength));
    digits.imbue(std::locale::classic());  // "." whatever the process locale
    float fVersion = 0.0f;
    if (!(digits >> fVersion))
        return 0.0f;
    return fVersion;
}

// The boot loader in the OKI controller's internal flash.
void ApplyInternalLoader(uint16_t& wFlags, float fVersion)
{
    if (wFlags & (HWF_GF9452 | HWF_GF9452V)) {
        bool bCurrent = (wFlags & HWF_GF9452V) && fVersion >= kLoaderVersion024;
        ChangeFlags(wFlags, bCurrent ? HWF_LOADER_024 : HWF_NEEDS_NEW_LOADER,
                    bCurrent ? HWF_NEEDS_NEW_LOADER : HWF_LOADER_024);
    } else {
        bool bLoader007 = fVersion >= kLoaderVersion007;
        SetFlagIf(wFlags, HWF_LOADER_007, bLoader007);
        SetFlagIf(wFlags, HWF_NEEDS_NEW_LOADER, !(bLoader007 && (wFlags & HWF_GF9351)));
        if (wFlags & HWF_VOV40)
            ChangeFlags(wFlags, 0, HWF_NEEDS_NEW_LOADER);
        ChangeFlags(wFlags, 0, HWF_LOADER_024);
    }
    ChangeFlags(wFlags, 0, HWF_NEW_LOADER);
}

// The new boot loader, running from the external flash.
void ApplyNewLoader(uint16_t& wFlags, float fVersion)
{
    if (wFlags & HWF_VOV40)
        return;
    if (wFlags & (HWF_GF9452 | HWF_GF9452V)) {
        if (fVersion >= kLoaderVersion024)
            ChangeFlags(wFlags, HWF_NEW_LOADER | HWF_LOADER_024, 0);
        else
            ChangeFlags(wFlags, 0, HWF_NEW_LOADER | HWF_LOADER_024);
    } else {
        SetFlagIf(wFlags, HWF_NEW_LOADER, fVersion > kLoaderVersion007);
    }
}
}  // namespace

int CSerialPort::ParseBootBanner(const std::string& strBanner)
{
    if (!Contains(strBanner, "DVB BOOT"))
        return 0;
    ApplyModelHd(m_wHardwareFlags, m_nModel);
    ApplyVideoProcessor(m_wHardwareFlags, strBanner);
    bool bVov40 = Contains(strBanner, "VOV-40");
    ChangeFlags(m_wHardwareFlags, bVov40 ? HWF_VOV40 : 0, bVov40 ? HWF_HD : HWF_VOV40);
    size_t nDot = strBanner.find('.');
    if (nDot == std::string::npos)
        return 1;
    m_fBootLoaderVersion = BannerVersion(strBanner, nDot);
    if (Contains(strBanner, "EXT"))
        ApplyNewLoader(m_wHardwareFlags, m_fBootLoaderVersion);
    else
        ApplyInternalLoader(m_wHardwareFlags, m_fBootLoaderVersion);
    return 1;
}

int CSerialPort::GetVariantCode() const
{
    if (m_wHardwareFlags & HWF_GF9351)
        return (m_wHardwareFlags & HWF_LOADER_007) ? 21 : 20;
    if (m_wHardwareFlags & HWF_GF9452)
        return 22;
    if (m_wHardwareFlags & HWF_GF9452V)
        return (m_wHardwareFlags & HWF_VARIANT_24) ? 24 : 23;
    return 19;
}
