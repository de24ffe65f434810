/*
 * Pins down the product identity. Every message text must be the product name set into a fixed
 * sentence, the name, release and DSP kind have set values, and only model codes 11 and 12 count
 * as this product.
 */
#include "installation/TargetProduct.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TargetProduct, EveryTextIsBuiltFromTheProductName)
{
    const std::pair<EProductText, const char*> aExpected[] = {
        {PT_SEARCHING, "Searching for Ziduruzer T2v..."},
        {PT_WARNING_NOT_FOUND, "***Warning No Ziduruzer T2v found"},
        {PT_REQUIRES_UPDATE, "Ziduruzer T2v code requires update"},
        {PT_UPDATE_COMPLETE, "Ziduruzer T2v code update complete."},
        {PT_NO_OKI_FLASH, "Cannot connect to Ziduruzer T2v OKI FLASH not programmed"},
        {PT_NO_DSP, "Cannot connect to Ziduruzer T2v DSP not programmed"},
        {PT_NO_FPGA_CONFIGURATOR, "Cannot connect to Ziduruzer T2v FPGA configurator not programmed"},
        {PT_NO_CPLD_CONFIGURATOR, "Cannot connect to Ziduruzer T2v CPLD configurator not programmed"},
        {PT_NO_VIDEO_FLASH_PROGRAMMED, "Cannot connect to Ziduruzer T2v video processor FLASH not programmed"},
        {PT_NO_VIDEO_FLASH_VERIFIED, "Cannot connect to Ziduruzer T2v video processor FLASH not verified"},
        {PT_INSTALLER_VERSION, "Ziduruzer T2v Installer Version 3.09"},
    };
    // The table must cover every EProductText below PT_COUNT, so a new text kind without an
    // expected string fails here instead of going untested.
    ASSERT_EQ(size_t(PT_COUNT), std::size(aExpected));
    for (const auto& expected : aExpected)
        EXPECT_EQ(expected.second, ProductText(expected.first));
}

TEST(TargetProduct, NameReleaseAndDspKind)
{
    EXPECT_STREQ("Ziduruzer T2v", g_szTargetProductName);
    EXPECT_EQ(13u, std::strlen(g_szTargetProductName));
    EXPECT_STREQ("3.09", g_szTargetRelease);
    EXPECT_EQ(3, REQUIRED_DSP_KIND);
}

TEST(TargetProduct, OnlyModelCodes11And12AreThisProduct)
{
    // The range -1 to 14 puts neighbours on both sides of the two accepted codes and includes a
    // negative code.
    for (int nModel = -1; nModel <= 14; ++nModel)
        EXPECT_EQ(nModel == 11 || nModel == 12, IsAcceptedModel(nModel)) << "model " << nModel;
}
