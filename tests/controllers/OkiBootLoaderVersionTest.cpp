/*
 * Tests ConnectNewOKIBootLoader and DetectOKIImageVariant on a port opened at speed index 7 and
 * marked as being in the boot loader, with the unit in "debug". Without HWF_NEEDS_NEW_LOADER, the
 * stored loader version alone decides, and nothing is written. With it, the banner read by
 * "dwwvV;\n" decides whether "dwwvB;\n" must start the new loader. The variant tests feed four
 * register reads and check whether variant code 24 or 23 results.
 */
#include <gtest/gtest.h>

#include "link/HardwareFlags.h"
#include "link/UnitLinkFixture.h"

namespace {
const std::string kCannotConnectNew = "Cannot connect to new OKI boot loader in external FLASH";
const std::string kNewFound = "New OKI boot loader found";

class COkiBootLoaderTest : public CUnitLinkTest {
protected:
    void SetUp() override
    {
        CUnitLinkTest::SetUp();
        m_strProgram = "debug";
        OpenAtSpeed(7);
        // The state is set directly rather than reached by connecting, so each test starts from
        // the loader without its traffic.
        m_port.m_nPortState = PORT_STATE_BOOT_LOADER;
        for (const char* pszSetUp : {"dwbv1\n", "dwav0\n", "dwdv0\n"})
            Rule("", kAnyBaud, pszSetUp, "\n");
    }
};

struct CInternalLoaderCase {
    float m_fVersion;
    int m_nResult;
    const char* m_pszStatus;
};
// 0.07 and 0.05 are refused and 0.08 accepted, so the limit lies above 0.07 and no higher than
// 0.08.
const CInternalLoaderCase kInternalLoaderCases[] = {
    {0.07f, 0, "Wrong OKI boot loader found - contact factory"},
    {0.05f, 0, "Wrong OKI boot loader found - contact factory"},
    {0.08f, 1, "New OKI boot loader found"},
};
class CInternalLoaderTest : public COkiBootLoaderTest, public ::testing::WithParamInterface<CInternalLoaderCase> {};
}  // namespace

TEST_P(CInternalLoaderTest, WithoutNeedOfTheNewLoaderTheVersionDecides)
{
    m_port.m_wHardwareFlags = HWF_BASE;
    m_port.m_fBootLoaderVersion = GetParam().m_fVersion;
    EXPECT_EQ(m_port.ConnectNewOKIBootLoader(&m_strStatus), GetParam().m_nResult);
    EXPECT_EQ(m_strStatus, GetParam().m_pszStatus);
    // An empty Received() shows the decision is made without writing to the unit.
    EXPECT_TRUE(m_unit.Received().empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, CInternalLoaderTest, ::testing::ValuesIn(kInternalLoaderCases));

// The new loader is needed but the port is only in the debug state, so the call fails before
// writing anything.
TEST_F(COkiBootLoaderTest, NewLoaderNeededButBootLoaderNotReached)
{
    m_port.m_wHardwareFlags = HWF_NEEDS_NEW_LOADER;
    m_port.m_nPortState = PORT_STATE_DEBUG;
    EXPECT_EQ(m_port.ConnectNewOKIBootLoader(&m_strStatus), 0);
    EXPECT_EQ(m_strStatus, kCannotConnectNew);
    EXPECT_TRUE(m_unit.Received().empty());
}

// An "EXT" banner is taken as the new loader already running, so "dwwvB;\n" is never sent.
TEST_F(COkiBootLoaderTest, NewLoaderAlreadyRunning)
{
    m_port.m_wHardwareFlags = HWF_NEEDS_NEW_LOADER | HWF_GF9452V;
    Rule("debug", kAnyBaud, "dwwvV;\n", "DVB BOOT GF9452v EXT 0.30\r\n");
    EXPECT_EQ(m_port.ConnectNewOKIBootLoader(&m_strStatus), 1);
    EXPECT_EQ(m_strStatus, kNewFound);
    EXPECT_EQ(Count("dwwvB;\n"), 0u);
}

// An internal 0.20 banner gets "dwwvB;\n", which moves the unit to "new"; the prompt and the EXT
// banner there set HWF_NEW_LOADER.
TEST_F(COkiBootLoaderTest, InternalLoaderStartsTheNewOne)
{
    m_port.m_wHardwareFlags = HWF_NEEDS_NEW_LOADER | HWF_GF9452V;
    Rule("debug", kAnyBaud, "dwwvV;\n", "DVB BOOT GF9452v 0.20\r\n");
    Rule("debug", kAnyBaud, "dwwvB;\n", "", "new");
    Rule("new", kAnyBaud, "dwwvb;\n", "!\n");
    Rule("new", kAnyBaud, "dwwvV;\n", "DVB BOOT GF9452v EXT 0.30\r\n");
    EXPECT_EQ(m_port.ConnectNewOKIBootLoader(&m_strStatus), 1);
    EXPECT_EQ(m_strStatus, kNewFound);
    EXPECT_NE(m_port.m_wHardwareFlags & HWF_NEW_LOADER, 0);
}

// The banner is given once; after the single "dwwvB;\n" no version answer comes, so the call
// fails.
TEST_F(COkiBootLoaderTest, NewLoaderThatNeverAnswersFails)
{
    m_port.m_wHardwareFlags = HWF_NEEDS_NEW_LOADER;
    Rule("debug", kAnyBaud, "dwwvV;\n", "DVB BOOT 0.05\r\n", "", 1);
    EXPECT_EQ(m_port.ConnectNewOKIBootLoader(&m_strStatus), 0);
    EXPECT_EQ(m_strStatus, kCannotConnectNew);
    EXPECT_EQ(Count("dwwvB;\n"), 1u);
}

namespace {
struct CVariantCase {
    const char* m_pszName;
    const char* m_psz90ff;
    const char* m_psz92ff;
    const char* m_pszHigh;
    const char* m_pszLow;
    int m_nResult;
};
// The first identifier must read "c2", and the second must not, though a refused read passes. Of
// the register pairs tried, only 00/00, 40/00, 40/02 and 40/12 give 24; a refused or non-hex value
// gives 23.
const CVariantCase kVariantCases[] = {
    {"Registers0000", "c2\n", "00\n", "00\n", "00\n", 1},
    {"Registers4000", "c2\n", "00\n", "40\n", "00\n", 1},
    {"Registers4002", "c2\n", "00\n", "40\n", "02\n", 1},
    {"Registers4012", "c2\n", "00\n", "40\n", "12\n", 1},
    {"Registers4001", "c2\n", "00\n", "40\n", "01\n", 0},
    {"Registers1240", "c2\n", "00\n", "12\n", "40\n", 0},
    {"Registers4112", "c2\n", "00\n", "41\n", "12\n", 0},
    {"LowRefused", "c2\n", "00\n", "40\n", "!\n", 0},
    {"SecondIdIsC2", "c2\n", "c2\n", "40\n", "00\n", 0},
    {"SecondIdRefused", "c2\n", "!\n", "40\n", "00\n", 1},
    {"FirstIdOther", "c3\n", "00\n", "40\n", "00\n", 0},
    {"FirstIdRefused", "!\n", "00\n", "40\n", "00\n", 0},
    {"HighNotHex", "c2\n", "00\n", "zz\n", "00\n", 0},
};
class CImageVariantTest : public COkiBootLoaderTest, public ::testing::WithParamInterface<CVariantCase> {};
}  // namespace

TEST_P(CImageVariantTest, RegistersChooseVariant24)
{
    const CVariantCase& c = GetParam();
    // HWF_VARIANT_24 is set beforehand, so the 23 after a refusal shows that the detection, not
    // the preset flag, decides the code.
    m_port.m_wHardwareFlags = HWF_GF9452V | HWF_VARIANT_24 | HWF_LOADER_024;
    m_port.m_fBootLoaderVersion = 0.24f;
    Rule("debug", kAnyBaud, "dwwvh90ff;\n", c.m_psz90ff);
    Rule("debug", kAnyBaud, "dwwvh92ff;\n", c.m_psz92ff);
    Rule("debug", kAnyBaud, "dwwvhb2ea;\n", c.m_pszHigh);
    Rule("debug", kAnyBaud, "dwwvhb2eb;\n", c.m_pszLow);
    EXPECT_EQ(m_port.DetectOKIImageVariant(&m_strStatus), c.m_nResult);
    EXPECT_EQ(m_port.GetVariantCode(), c.m_nResult ? 24 : 23);
}

INSTANTIATE_TEST_SUITE_P(Cases, CImageVariantTest, ::testing::ValuesIn(kVariantCases),
                         [](const auto& testCase) { return std::string(testCase.param.m_pszName); });
