#include <gtest/gtest.h>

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
    EXPECT_EQ(fVersion, GetParam().m_fVersion);
}

INSTANTIATE_TEST_SUITE_P(Cases, CAppVersionTest, ::testing::ValuesIn(kVersionCases));
