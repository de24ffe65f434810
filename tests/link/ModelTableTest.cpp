// The banner tables as the unit's documentation gives them.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "UnitLinkFixture.h"
#include "link/HardwareFlags.h"
#include "link/ModelTable.h"

namespace {
using Texts = std::set<std::string>;

// Expected contents of one model number's entries: its found message and its application,
// programmer and ISP banners. Sets are used so order is ignored.
struct CModelRow {
    const char* m_pszFound;
    Texts m_appBanners;
    Texts m_programmerBanners;
    Texts m_ispBanners;
};

// Indexed by model number. Rows 7 and 8 share one found message, as do rows 11 and 12. Rows 8 and
// 12 have no application banner, only a FLASH programmer banner.
const CModelRow kModelRows[MODEL_COUNT] = {
    {"VOV 2 found", {"VOV 2 V"}, {}, {}},
    {"VOV 20 found", {"VOV 20 V", "VOV 20-HD v"}, {"VOV 20 EEPROM Prog", "VOV 20-HD EEPROM Prog"}, {"VOV 20 ISP"}},
    {"VOV 30 found", {"VOV 30 V", "VOV 30-HD v"}, {"VOV 30 EEPROM Prog", "VOV 30-HD EEPROM Prog"}, {"VOV 30 ISP"}},
    {"VOV 40 found", {"VOV 40 v"}, {"VOV 40 EEPROM Prog"}, {"VOV 40 ISP"}},
    {"VOV 40/RUR found", {"VOV 40/RUR v"}, {"VOV 40/RUR EEPROM Prog"}, {"VOV 40rur ISP"}},
    {"VOV 50 found", {"VOV 50 v"}, {"VOV 50 EEPROM Prog"}, {"VOV 50 ISP"}},
    {"VOV 50/RUR found", {"VOV 50/RUR v"}, {"VOV 50/RUR EEPROM Prog"}, {"VOV 50rur ISP"}},
    {"VOV 50v found", {"VOV 50v v", "VOV 50v 3D v"}, {"VOV 50v EEPROM Prog"}, {"VOV 50v2 ISP"}},
    {"VOV 50v found", {}, {"VOV 50v FLASH Prog"}, {"VOV 50v3 ISP"}},
    {"Ziduruzer T1 found",
     {"Ziduruzer T1 v", "Ziduruzer T1HD v", "Ziduruzer T1v2 v"},
     {"Ziduruzer T1 EEPROM Prog", "Ziduruzer T1HD EEPROM Prog", "Ziduruzer T1v2 EEPROM Prog"},
     {"ZIDURUZER T1 ISP"}},
    {"Ziduruzer T2 found", {"Ziduruzer T2 v"}, {"Ziduruzer T2 EEPROM Prog"}, {"ZIDURUZER T2 ISP"}},
    {"Ziduruzer T2v found", {"Ziduruzer T2v v", "Ziduruzer T2v 3D v"}, {"Ziduruzer T2v EEPROM Prog"},
     {"ZIDURUZER T2v2 ISP"}},
    {"Ziduruzer T2v found", {}, {"Ziduruzer T2v FLASH Prog"}, {"ZIDURUZER T2v3 ISP"}},
};

// Gathers the banners of a flat table that belong to nModel; the set drops order and duplicates.
Texts BannersOfModel(const CBannerFlags* pBanners, int nCount, int nModel)
{
    Texts banners;
    for (int i = 0; i < nCount; ++i)
        if (pBanners[i].m_nModel == nModel)
            banners.insert(pBanners[i].m_pszBanner);
    return banners;
}

// Keeps the table's order, for the test that pins it.
std::vector<std::string> Names(const CBannerFlags* pBanners, int nCount)
{
    std::vector<std::string> astr;
    for (int i = 0; i < nCount; ++i)
        astr.push_back(pBanners[i].m_pszBanner);
    return astr;
}
}  // namespace

TEST(ModelTable, EveryModelWithItsMessageAndBanners)
{
    for (int nModel = 0; nModel < MODEL_COUNT; ++nModel) {
        const CModelRow& row = kModelRows[nModel];
        EXPECT_STREQ(g_aModels[nModel].m_pszFound, row.m_pszFound) << nModel;
        Texts appBanners;
        // The application banner array is fixed size and padded with nulls, which are skipped.
        for (const char* pszBanner : g_aModels[nModel].m_apszAppBanners)
            if (pszBanner != nullptr)
                appBanners.insert(pszBanner);
        EXPECT_EQ(appBanners, row.m_appBanners) << nModel;
        // The programmer and ISP tables are flat lists tagged with a model number, unlike the
        // per-model application array.
        EXPECT_EQ(BannersOfModel(g_aProgrammerBanners, PROGRAMMER_BANNER_COUNT, nModel), row.m_programmerBanners)
            << nModel;
        EXPECT_EQ(BannersOfModel(g_aIspBanners, ISP_BANNER_COUNT, nModel), row.m_ispBanners) << nModel;
    }
}

TEST(ModelTable, BannersInTheOrderTheyAreTried)
{
    // Pinned exactly, because the banners are tried in this order; moving one changes which entry
    // a reply meets first.
    EXPECT_EQ(Names(g_aProgrammerBanners, PROGRAMMER_BANNER_COUNT),
              (std::vector<std::string>{"VOV 20 EEPROM Prog", "VOV 30 EEPROM Prog", "VOV 20-HD EEPROM Prog",
                                        "VOV 30-HD EEPROM Prog", "VOV 40 EEPROM Prog", "VOV 40/RUR EEPROM Prog",
                                        "VOV 50 EEPROM Prog", "VOV 50/RUR EEPROM Prog", "VOV 50v EEPROM Prog",
                                        "VOV 50v FLASH Prog", "Ziduruzer T1HD EEPROM Prog",
                                        "Ziduruzer T1v2 EEPROM Prog", "Ziduruzer T2 EEPROM Prog",
                                        "Ziduruzer T2v EEPROM Prog", "Ziduruzer T2v FLASH Prog",
                                        "Ziduruzer T1 EEPROM Prog"}));
    EXPECT_EQ(Names(g_aIspBanners, ISP_BANNER_COUNT),
              (std::vector<std::string>{"ZIDURUZER T1 ISP", "ZIDURUZER T2 ISP", "ZIDURUZER T2v2 ISP",
                                        "ZIDURUZER T2v3 ISP", "VOV 20 ISP", "VOV 30 ISP", "VOV 40 ISP",
                                        "VOV 40rur ISP", "VOV 50 ISP", "VOV 50rur ISP", "VOV 50v2 ISP",
                                        "VOV 50v3 ISP"}));
}

TEST(ModelTable, FlagChangesOfTheBanners)
{
    // Banners absent from this map must set and clear no flags, so any banner given flags needs an
    // entry here.
    const std::map<std::string, std::pair<uint16_t, uint16_t>> kChanged = {  // set, clear
        {"VOV 20-HD EEPROM Prog", {HWF_HD, 0}},
        {"VOV 30-HD EEPROM Prog", {HWF_HD, 0}},
        {"Ziduruzer T1HD EEPROM Prog", {HWF_HD, 0}},
        {"VOV 40 EEPROM Prog", {HWF_VOV40, HWF_HD}},
        {"VOV 40/RUR EEPROM Prog", {HWF_VOV40, HWF_HD}},
        {"VOV 50 EEPROM Prog", {0, HWF_HD}},
        {"VOV 50/RUR EEPROM Prog", {0, HWF_HD}},
        {"Ziduruzer T2 EEPROM Prog", {0, HWF_HD}},
        {"Ziduruzer T1v2 EEPROM Prog", {HWF_VOV40, 0}},
        {"ZIDURUZER T2 ISP", {0, HWF_HD}},
        {"VOV 40 ISP", {0, HWF_HD}},
        {"VOV 40rur ISP", {0, HWF_HD}},
        {"VOV 50 ISP", {0, HWF_HD}},
    };
    auto check = [&](const CBannerFlags& banner) {
        auto it = kChanged.find(banner.m_pszBanner);
        auto expected = it == kChanged.end() ? std::make_pair(uint16_t(0), uint16_t(0)) : it->second;
        EXPECT_EQ(banner.m_wSet, expected.first) << banner.m_pszBanner;
        EXPECT_EQ(banner.m_wClear, expected.second) << banner.m_pszBanner;
    };
    for (const CBannerFlags& banner : g_aProgrammerBanners)
        check(banner);
    for (const CBannerFlags& banner : g_aIspBanners)
        check(banner);
}

TEST(ModelTable, FamilyNamesAndTheProbesShorterList)
{
    // Only the two names in kNotProbed have m_bProbe false; every other family name is probed.
    const std::vector<std::string> kFamilies = {
        "VOV 2 ", "VOV 20 ", "VOV 20-HD ", "VOV 30-HD ", "VOV 40 ", "VOV 40/RUR ", "VOV 40rur ISP",
        "VOV 50rur ISP", "VOV 50 ", "VOV 50/RUR ", "VOV 50v ", "VOV 50v2 ISP", "VOV 50v3 ISP",
        "ZIDURUZER T2v3 ISP", "Ziduruzer T1HD ", "Ziduruzer T1v2 ", "Ziduruzer T2 ", "ZIDURUZER T2",
        "Ziduruzer T2v ", "ZIDURUZER T2v2 ISP", "VOV 30 ", "Ziduruzer T1", "ZIDURUZER T1"};
    const std::set<std::string> kNotProbed = {"ZIDURUZER T2", "ZIDURUZER T1"};
    ASSERT_EQ(size_t(FAMILY_NAME_COUNT), kFamilies.size());
    for (int i = 0; i < FAMILY_NAME_COUNT; ++i) {
        EXPECT_EQ(g_aFamilyNames[i].m_pszName, kFamilies[size_t(i)]);
        EXPECT_EQ(g_aFamilyNames[i].m_bProbe, kNotProbed.count(kFamilies[size_t(i)]) == 0) << kFamilies[size_t(i)];
    }
}

TEST(ModelTable, DecodingListAndTheProbesShorterList)
{
    // Order matters because decoding takes the first text found. Each " F" entry, such as model
    // 8's, stands ahead of its family's general entry, which would otherwise also match a FLASH
    // reply.
    const struct {
        const char* m_pszText;
        int m_nModel;
    } kDecoding[] = {
        {"Ziduruzer T1 ", 9},  {"ZIDURUZER T1", 9},     {"VOV 2 ", 0},          {"VOV 30 ", 2},
        {"VOV 20-HD ", 1},     {"VOV 30-HD ", 2},       {"VOV 40 ", 3},         {"VOV 40/RUR ", 4},
        {"VOV 40rur ISP", 4},  {"VOV 50 ", 5},          {"VOV 50/RUR ", 6},     {"VOV 50rur ISP", 6},
        {"VOV 50v F", 8},      {"VOV 50v3 ISP", 8},     {"VOV 50v ", 7},        {"VOV 50v2 ISP", 7},
        {"Ziduruzer T1HD ", 9}, {"Ziduruzer T1v2 ", 9}, {"Ziduruzer T2 ", 10},  {"ZIDURUZER T2 ", 10},
        {"Ziduruzer T2v F", 12}, {"ZIDURUZER T2v3 ISP", 12}, {"Ziduruzer T2v ", 11}, {"ZIDURUZER T2v2 ISP", 11},
    };
    // The table length is pinned, so a new decoding entry must be added here too.
    ASSERT_EQ(sizeof kDecoding / sizeof kDecoding[0], size_t(MODEL_DECODING_COUNT));
    for (int i = 0; i < MODEL_DECODING_COUNT; ++i) {
        EXPECT_STREQ(g_aModelDecoding[i].m_pszText, kDecoding[i].m_pszText);
        EXPECT_EQ(g_aModelDecoding[i].m_nModel, kDecoding[i].m_nModel) << kDecoding[i].m_pszText;
        EXPECT_EQ(g_aModelDecoding[i].m_bProbe, i != 1 && i != 19) << kDecoding[i].m_pszText;  // orders 2 and 20
    }
}

TEST(ModelTable, DecodingTakesTheFirstTextFoundOrModel1)
{
    // The FLASH version reply meets the model 12 entry before the general model 11 one. The model
    // 10 ISP banner decodes through entry 19, but probing skips that entry. Nothing else then
    // matches, so model 1 is returned, the same fallback as a reply with no family text.
    const struct {
        const char* m_pszReply;
        bool m_bProbe;
        int m_nModel;
    } kCases[] = {
        {"Ziduruzer T2v v3.09", false, 11},
        {"Ziduruzer T2v F1.00", false, 12},
        {"ZIDURUZER T2 ISP", false, 10},
        {"ZIDURUZER T2 ISP", true, 1},
        {"ZIDURUZER T1 ISP", false, 9},
        {"VOV 20 ISP", false, 1},
        {"VOV 50v3 ISP", true, 8},
        {"no family at all", false, 1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(DecodeModel(c.m_pszReply, c.m_bProbe), c.m_nModel) << c.m_pszReply << " " << c.m_bProbe;
}

TEST_F(CUnitLinkTest, AssumeModelChangesAKnownModelOnlyInTheLoaderOrWhenNothingIsKnown)
{
    // A known model is kept in the application, debug and programmer states. It is replaced in the
    // loader and unknown states, and a model of 13 is replaced even in the application state.
    const struct {
        int m_nPortState;
        int m_nModel;
        int m_nModelAfter;
    } kCases[] = {
        {PORT_STATE_APPLICATION, 11, 11}, {PORT_STATE_APPLICATION, 13, 5}, {PORT_STATE_LOADER, 11, 5},
        {PORT_STATE_UNKNOWN, 11, 5},      {PORT_STATE_DEBUG, 11, 11},      {PORT_STATE_PROGRAMMER, 9, 9},
    };
    for (const auto& c : kCases) {
        m_port.m_nPortState = c.m_nPortState;
        m_port.m_nModel = c.m_nModel;
        m_port.AssumeModel(5);
        EXPECT_EQ(m_port.m_nModel, c.m_nModelAfter) << c.m_nPortState << " " << c.m_nModel;
    }
}

TEST_F(CUnitLinkTest, ReportModelFoundWritesTheModelsMessageAndNothingForAnUnknownModel)
{
    // Model 12 reports its own found message.
    m_port.m_nModel = 12;
    EXPECT_EQ(m_port.ReportModelFound(&m_strStatus), 1);
    EXPECT_EQ(m_strStatus, "Ziduruzer T2v found");
    m_strStatus = "before";
    m_port.m_nModel = 13;
    // For model 13 nothing is written, but the result is still 1.
    EXPECT_EQ(m_port.ReportModelFound(&m_strStatus), 1);
    EXPECT_EQ(m_strStatus, "before");
}
