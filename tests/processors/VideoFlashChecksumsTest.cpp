// The video flash's block checksums compared against a scripted unit's replies.
#include <gtest/gtest.h>

#include <vector>

#include "controllers/ControllerFixture.h"
#include "processors/VideoFlash.h"

namespace {
const std::string kUnified = "Video processor unified UC and OSD FLASH";

struct CChecksumCase {
    const char* m_pszName;
    std::string m_strSecondReply;  // to "v7" of the second block; empty: none
    int m_nResult;
    std::string m_strStatus;
};
void PrintTo(const CChecksumCase& test, std::ostream* pOut)
{
    *pOut << test.m_pszName;
}
class CVideoChecksumTest : public CScriptedUnitTest, public ::testing::WithParamInterface<CChecksumCase> {};
}  // namespace

// An erased block sums to 0xff00; the data ends 512 bytes into the second block, whose
// missing words count as erased too.
TEST_P(CVideoChecksumTest, EachBlockIsComparedUntilOneDiffers)
{
    const CChecksumCase& test = GetParam();
    m_unit.On("dwbv1\n", "\n");
    m_unit.On("dwxv;v7       0;", "ff00\n");
    if (!test.m_strSecondReply.empty())
        m_unit.On("dwxv;v7     200;", test.m_strSecondReply);
    const std::vector<BYTE> abData(VIDEO_BLOCK_BYTES + 2, 0xFF);
    CRecordingProgress progress;
    EXPECT_EQ(m_port.CheckVideoFlashChecksums(VIDEO_TARGET_UNIFIED, 0, int(abData.size()), abData.data(),
                                              &m_strStatus, &progress),
              test.m_nResult);
    EXPECT_EQ(m_strStatus, test.m_strStatus);
    EXPECT_EQ(progress.m_nUpper, 2);
    EXPECT_EQ(m_port.IsPortOpen(), test.m_nResult == 1);
    EXPECT_EQ(progress.m_bShown, test.m_nResult == 1);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CVideoChecksumTest,
    ::testing::Values(CChecksumCase{"equal", "ff00\n", 1, kUnified},
                      CChecksumCase{"different", "1234\n", 0, kUnified + " checksum verify failed at      200\n"},
                      CChecksumCase{"refused", "!\n", 0, kUnified + " checksum read failed at      200\n"},
                      CChecksumCase{"silent", "", 0, kUnified + " checksum read failed at      200\n"}),
    [](const ::testing::TestParamInfo<CChecksumCase>& param) { return std::string(param.param.m_pszName); });
