/*
 * Checks how the link reads a boot loader banner. ParseBootBanner must find "DVB BOOT", set the
 * video processor and loader flags from the processor name, the "EXT" marker and the number around
 * the point, and keep the old version when none is read. GetVariantCode must map flag sets to
 * variant codes. Each case starts from a given model and given flags, which shows which bits are
 * cleared and which are kept.
 */
#include <gtest/gtest.h>

#include "UnitLinkFixture.h"
#include "link/HardwareFlags.h"

namespace {
// 9.5 is not the version of any banner in the table, so an unchanged value proves nothing was
// read.
constexpr float kUnread = 9.5f;  // version before the call, kept when none is read

struct CBannerCase {
    const char* m_pszName;
    std::string m_strBanner;
    int m_nModel;
    uint16_t m_wFlags;
    int m_nResult;
    uint16_t m_wFlagsAfter;
    float m_fVersion;
};

// HWF_BASE is expected in every result, so the short alias keeps rows readable.
const uint16_t B = HWF_BASE;

// Example: "DVB BOOT GF9452v V0.24" on model 11 clears NEEDS_NEW_LOADER and NEW_LOADER and sets
// GF9452V and LOADER_024 with version 0.24. At 0.23, LOADER_024 goes and NEEDS_NEW_LOADER is set
// instead. On a parsed banner, model 2 gains HWF_HD while models 10, 12 and 13 lose it. A banner
// without "DVB BOOT" returns 0 and leaves the flags alone.
const CBannerCase kBannerCases[] = {
    {"GF9452vAt024Internal", "DVB BOOT GF9452v V0.24", 11, B | HWF_NEEDS_NEW_LOADER | HWF_NEW_LOADER,
     1, B | HWF_GF9452V | HWF_LOADER_024, 0.24f},
    {"GF9452vBelow024Internal", "DVB BOOT GF9452v V0.23", 11, B | HWF_LOADER_024,
     1, B | HWF_GF9452V | HWF_NEEDS_NEW_LOADER, 0.23f},
    {"GF9452NeedsTheNewLoaderWhateverItsVersion", "DVB BOOT GF9452 V1.05", 11, B,
     1, B | HWF_GF9452 | HWF_NEEDS_NEW_LOADER, 1.05f},
    {"NoVideoProcessorNameOldLoader", "DVB BOOT V0.05", 11, B | HWF_GF9452 | HWF_LOADER_007 | HWF_LOADER_024,
     1, B | HWF_NEEDS_NEW_LOADER, 0.05f},
    {"GF9351LoaderAtExactly007", "DVB BOOT GF9351 V0.07", 13, B | HWF_NEEDS_NEW_LOADER,
     1, B | HWF_GF9351 | HWF_LOADER_007, 0.07f},
    {"NoVideoProcessorNameAt007", "DVB BOOT V0.07", 13, B,
     1, B | HWF_LOADER_007 | HWF_NEEDS_NEW_LOADER, 0.07f},
    {"Vov40NeedsNoNewLoader", "DVB BOOT VOV-40 V0.05", 9, B,
     1, B | HWF_VOV40, 0.05f},
    {"NewLoaderOnGF9452vAt024", "DVB BOOT EXT GF9452v V0.24", 12, B | HWF_HD,
     1, B | HWF_GF9452V | HWF_NEW_LOADER | HWF_LOADER_024, 0.24f},
    {"NewLoaderOnGF9452Below024", "DVB BOOT EXT GF9452 V0.20", 12, B | HWF_NEW_LOADER | HWF_LOADER_024,
     1, B | HWF_GF9452, 0.20f},
    {"NewLoaderOtherBoardAtExactly007", "DVB BOOT EXT V0.07", 13, B | HWF_NEW_LOADER,
     1, B, 0.07f},
    {"NewLoaderOtherBoardAbove007", "DVB BOOT EXT V0.08", 13, B,
     1, B | HWF_NEW_LOADER, 0.08f},
    {"NewLoaderOnVov40ChangesNothingMore", "DVB BOOT EXT VOV-40 V0.30", 13, B | HWF_HD | HWF_LOADER_024,
     1, B | HWF_VOV40 | HWF_LOADER_024, 0.30f},
    {"ModelWithHdSetsIt", "DVB BOOT GF9351", 2, B,
     1, B | HWF_HD | HWF_GF9351, kUnread},
    {"WithoutAPointTheVersionStays", "DVB BOOT GF9452v", 10, B | HWF_HD | HWF_NEEDS_NEW_LOADER,
     1, B | HWF_GF9452V | HWF_NEEDS_NEW_LOADER, kUnread},
    {"PointFirstReadsFromTheBannerStart", ".24 DVB BOOT GF9452v", 11, B,
     1, B | HWF_GF9452V | HWF_LOADER_024, 0.24f},
    {"PointLastReadsOnlyToTheBannerEnd", "DVB BOOT GF9452v 1.", 11, B,
     1, B | HWF_GF9452V | HWF_LOADER_024, 1.0f},
    {"OneDigitAfterThePoint", "DVB BOOT V0.2", 13, B,
     1, B | HWF_LOADER_007 | HWF_NEEDS_NEW_LOADER, 0.2f},
    {"NoNumberAtThePointIsVersion0", "DVB BOOT GF9452v v.24", 11, B | HWF_LOADER_024,
     1, B | HWF_GF9452V | HWF_NEEDS_NEW_LOADER, 0.0f},
    {"WithoutDvbBootNothingChanges", "DVB BOOX GF9452v V0.24", 11, B | HWF_HD,
     0, B | HWF_HD, kUnread},
};

class CBootBanner : public CUnitLinkTest, public ::testing::WithParamInterface<CBannerCase> {};
}  // namespace

TEST_P(CBootBanner, SetsFlagsAndVersion)
{
    const CBannerCase& c = GetParam();
    m_port.m_nModel = c.m_nModel;
    m_port.m_wHardwareFlags = c.m_wFlags;
    // Reset before every case so the version check can tell a read from no read.
    m_port.m_fBootLoaderVersion = kUnread;
    EXPECT_EQ(m_port.ParseBootBanner(c.m_strBanner), c.m_nResult);
    EXPECT_EQ(m_port.m_wHardwareFlags, c.m_wFlagsAfter);
    EXPECT_EQ(m_port.m_fBootLoaderVersion, c.m_fVersion);
}

INSTANTIATE_TEST_SUITE_P(Cases, CBootBanner, ::testing::ValuesIn(kBannerCases),
                         [](const auto& param) { return std::string(param.param.m_pszName); });

// Plain flags give 19, GF9351 gives 20 and GF9452V gives 23, and adding VARIANT_24 to GF9452V
// gives 24. Mixed processor bits give 21 or 22 as listed. Variant and loader bits on their own
// still give 19.
TEST_F(CUnitLinkTest, VariantCodeFromTheFlags)
{
    const struct {
        uint16_t m_wFlags;
        int m_nCode;
    } kCases[] = {
        {HWF_BASE, 19},
        {HWF_GF9351, 20},
        {HWF_GF9351 | HWF_LOADER_007 | HWF_GF9452, 21},
        {HWF_GF9452 | HWF_GF9452V | HWF_VARIANT_24, 22},
        {HWF_GF9452V, 23},
        {HWF_GF9452V | HWF_VARIANT_24, 24},
        {HWF_VARIANT_24 | HWF_LOADER_007, 19},
    };
    for (const auto& c : kCases) {
        m_port.m_wHardwareFlags = c.m_wFlags;
        // Printed in hex so a failing row shows its flag bits.
        EXPECT_EQ(m_port.GetVariantCode(), c.m_nCode) << std::hex << c.m_wFlags;
    }
}
