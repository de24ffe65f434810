/*
 * These tests check the version thresholds by model that decide whether detection needs the boot
 * loader. They check how ReadAppVersion takes the version number from the application's reply, and
 * two application-version limits. They then run DetectDSPModule on a scripted unit and follow the
 * order of its writes and the port state it ends in. Versions are floats compared against double
 * limits, so the cases sit on both sides of each limit.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "link/UnitLinkFixture.h"
#include "processors/DspModule.h"

namespace {
struct CConditionCase {
    int m_nModel;
    float m_fVersion;
    bool m_bBootLoader;
};
// The float version against double constants: a float 1.011 lies above the double 1.011,
// a float 1.101 below the double 1.101.
const CConditionCase kConditionCases[] = {
    {0, 9.0f, false},    {1, 9.0f, false},    {13, 9.0f, false},  {3, 1.011f, true},   {3, 1.01f, false},
    {2, 1.101f, false},  {2, 1.102f, true},   {5, 1.101f, false}, {9, 1.2f, true},     {10, 1.101f, false},
    {4, 0.0f, true},     {6, 0.5f, true},     {7, 2.0f, true},    {8, 1.99f, false},   {11, 2.0f, true},
    {12, 1.999f, false}, {11, 3.09f, true},   {-1, 9.0f, false},  {14, 9.0f, false},
};
// Model 11 needs the loader at 2.0 and 3.09, models 8 and 12 do not just below 2.0, and the
// out-of-table models -1 and 14 never need it in these cases.
class CBootLoaderConditionTest : public ::testing::TestWithParam<CConditionCase> {};
}  // namespace

TEST_P(CBootLoaderConditionTest, ModelAndVersionDecide)
{
    EXPECT_EQ(DetectionNeedsBootLoader(GetParam().m_nModel, GetParam().m_fVersion), GetParam().m_bBootLoader);
}

INSTANTIATE_TEST_SUITE_P(Cases, CBootLoaderConditionTest, ::testing::ValuesIn(kConditionCases));

TEST(AppVersionThresholds, FloatVersionsAgainstTheirDoubleLimits)
{
    EXPECT_FALSE(AppAnswersPowerQuery(1.331f));
    EXPECT_TRUE(AppAnswersPowerQuery(1.332f));
    EXPECT_FALSE(AppAnswersPowerQuery(0.0f));  // the version before detection has read one
    EXPECT_TRUE(AppVisitsLoadersFirst(0.99f));
    EXPECT_FALSE(AppVisitsLoadersFirst(0.989f));
}

namespace {
struct CVersionCase {
    const char* m_pszReply;
    bool m_bRead;
    float m_fVersion;  // after the read, starting from 7.5
};
// The number must follow a lowercase "v" after the product text. An uppercase "V", a missing
// number or a non-number leaves the version at 7.5 and returns false, while a leading newline does
// not stop the read.
const CVersionCase kVersionCases[] = {
    {"Ziduruzer T2v v3.09\r\n", true, 3.09f},
    {"Ziduruzer T2v 3D v1.331\r\n", true, 1.331f},
    {"\nZiduruzer T2v v0.99\n", true, 0.99f},
    {"Ziduruzer T2v\r\n", false, 7.5f},
    {"Ziduruzer T2v V3.09\r\n", false, 7.5f},
    {"Ziduruzer T2v vx\r\n", false, 7.5f},
};
class CAppVersionTest : public ::testing::TestWithParam<CVersionCase> {};
}  // namespace

TEST_P(CAppVersionTest, NumberAfterTheSecondV)
{
    float fVersion = 7.5f;
    EXPECT_EQ(ReadAppVersion(GetParam().m_pszReply, &fVersion), GetParam().m_bRead);
    // The comparison is exact, so the parsed float must equal the float literal itself.
    EXPECT_EQ(fVersion, GetParam().m_fVersion);
}

INSTANTIATE_TEST_SUITE_P(Cases, CAppVersionTest, ::testing::ValuesIn(kVersionCases));

namespace {
// A unit that powers up at once, enters and leaves its debug interpreter and carries a
// DSP56720 module.
class CDspDetectionTest : public CUnitLinkTest {
protected:
    // The fixture stands for model 11.
    void SetUp() override
    {
        CUnitLinkTest::SetUp();
        m_port.m_nModel = 11;
        for (const char* pszCommand : {"SST0\n", "SVM0\n", "P1M1\n", "P1S4\n"})
            Rule("app", kAnyBaud, pszCommand, "\n");
        // The power query answers that the unit is powered.
        Rule("app", kAnyBaud, "P1P?\n", "P1P1\n");
        // The application reports version 0.98, so the second test reads that version.
        Rule("app", kAnyBaud, "?\n", "Ziduruzer T2v v0.98\r\n");
        // The final argument names the program the unit runs after this reply: this line enters
        // the debug interpreter, and "dx" returns to the application.
        Rule("app", kAnyBaud, "S3478.9\n", "\n", "debug");
        // In the debug interpreter the version query gets a reply that lacks the product text.
        Rule("debug", kAnyBaud, "?\n", "Invalid Command\r\n");
        Rule("debug", kAnyBaud, "dx\n", "\n", "app");
        Rule("debug", kAnyBaud, "dla4fe\n", "\n");
        Rule("debug", kAnyBaud, "dlo401\n", "\n");
        Rule("debug", kAnyBaud, "ds281fff5000000\n", "720\n");
    }
    // Position of the first write equal to strWrite; the number of writes when none.
    size_t FirstWrite(const std::string& strWrite) const
    {
        auto astr = Writes();
        // A missing write yields the write count, so EXPECT_LT on two missing writes fails instead
        // of passing.
        return size_t(std::find(astr.begin(), astr.end(), strWrite) - astr.begin());
    }
};
}  // namespace

// This unit starts inside the debug interpreter.
TEST_F(CDspDetectionTest, ReplyWithoutTheProductLeavesTheDebugInterpreterBeforePowerUp)
{
    m_strProgram = "debug";
    // The preset version must survive, because the debug reply carries no version to read.
    m_port.m_fAppVersion = 1.2f;
    EXPECT_EQ(m_port.DetectDSPModule(&m_strStatus), DSP_KIND_56720);
    EXPECT_EQ(m_port.m_fAppVersion, 1.2f);
    // The exit from the debug interpreter must come before the first power command.
    EXPECT_LT(FirstWrite("dx\n"), FirstWrite("SST0\n"));
    EXPECT_EQ(Count("dP?\n"), 0u);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_APPLICATION);
}

TEST_F(CDspDetectionTest, OldApplicationGoesStraightToThePowerUp)
{
    EXPECT_EQ(m_port.DetectDSPModule(&m_strStatus), DSP_KIND_56720);
    EXPECT_FLOAT_EQ(m_port.m_fAppVersion, 0.98f);
    // The unit starts in the application, so the only exit is the one after the probe.
    EXPECT_EQ(Count("dx\n"), 1u);  // only the exit after the probe
    EXPECT_EQ(m_strStatus.find("Found Vivora"), std::string::npos);
    // This check only proves the identification was sent at all.
    EXPECT_LT(FirstWrite("ds281fff5000000\n"), Writes().size());
}
