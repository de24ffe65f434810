// vivora-unit-sim as a process: the unit on a pty behind a COM name, its state across runs,
// the check of a state file, the end on a signal, and bad input refused with exit code 2.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PtyPortFixture.h"
#include "UnitSimProcessFixture.h"
#include "platform/TermiosSerialDevice.h"

namespace {
// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string FileText(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The application hands over to the ISP loader, whose chip erase leaves the flash blank. The
// loader starts after a reset and tells nothing of it: it is asked until it answers, and a
// late answer to an earlier try may come before the next reply.
void EraseFlash(CPtyPort& port)
{
    // Each Exchange sends the text and reads up to the given terminator; a bare newline is the
    // application's acknowledgement.
    ASSERT_EQ(port.Exchange("F85352.9\n", "\n"), "\n");
    ASSERT_EQ(port.Exchange("Z\n", "\n"), "\n");
    std::string strBanner;
    // The loop ends at the first non-empty reply, after at most 50 tries, each given 200 as its
    // wait.
    for (int nTry = 0; nTry < 50 && strBanner.empty(); ++nTry)
        strBanner = port.Exchange("S", "ISP", 200);
    ASSERT_TRUE(EndsWith(strBanner, "ZIDURUZER T2v2 ISP")) << strBanner;
    // For these two commands only the trailing "\r" is checked, not the text before it.
    ASSERT_TRUE(EndsWith(port.Exchange("P", "\r"), "\r"));
    ASSERT_TRUE(EndsWith(port.Exchange("e", "\r"), "\r"));
}
}  // namespace

TEST(UnitSimProgram, ServesTheUnitAsCom3WithCom1AndCom2Unmapped)
{
    CScratchDir dir;
    const std::string strLink = dir.Path("unit");
    const std::string strTranscript = dir.Path("transcript");
    CUnitSimProcess sim;
    ASSERT_TRUE(sim.Start({"--scenario", "current", "--link", strLink, "--transcript", strTranscript}));
    // The buffer is zero-filled and readlink gets one byte less than its size, so its unterminated
    // result stays a C string.
    char szTarget[PATH_MAX] = {};
    ASSERT_GT(::readlink(strLink.c_str(), szTarget, sizeof szTarget - 1), 0);
    EXPECT_EQ(szTarget, sim.PtyPath());

    // The setting is made before the provider takes its port map from the environment; with the
    // first two fields empty, only COM3 names a device.
    CComPortsSetting ports("::" + strLink);
    CTermiosDeviceProvider devices(CPortMap::FromEnvironment());
    EXPECT_FALSE(devices.Open("\\\\.\\COM1"));
    EXPECT_FALSE(devices.Open("\\\\.\\COM2"));
    CPtyPort port;
    ASSERT_TRUE(port.Attach(devices.Open("\\\\.\\COM3")));
    EXPECT_EQ(port.Exchange("?\n", "\n"), kBanner309);
    port.Close();

    // A clean stop must exit 0 and remove the link. symlink_status checks the link itself, so a
    // dangling link would still count as existing.
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(strLink)));
    EXPECT_NE(FileText(strTranscript).find(" > 19200 3f0a\n"), std::string::npos);
}

TEST(UnitSimProgram, TheStateOutlivesTheProgramAndTheCheckReportsIt)
{
    CScratchDir dir;
    const std::string strState = dir.Path("state");
    CUnitSimProcess first;
    // Only --state is given, so the scenario is the default "current".
    ASSERT_TRUE(first.Start({"--state", strState}));
    // The check runs while the first program is still running, so the state file must already
    // exist from its start.
    CUnitSimProcess::CResult check = CUnitSimProcess::Run({"--check", "--state", strState});
    EXPECT_EQ(check.m_nExit, 0) << "made from the scenario at the start: " << check.m_strOut << check.m_strErr;
    CPtyPort port;
    ASSERT_TRUE(port.Open(first.PtyPath()));
    // The erase changes the flash held in the state, which the later check and the second run rely
    // on.
    EraseFlash(port);
    port.Close();
    EXPECT_EQ(first.Stop(SIGTERM), 0);

    // After the erase the check exits 1 and reports each memory on its own line: the ATmega flash
    // differs, the external flash is unchanged.
    check = CUnitSimProcess::Run({"--check", "--state", strState});
    EXPECT_EQ(check.m_nExit, 1);
    EXPECT_NE(check.m_strOut.find("check atmega-flash: differs\n"), std::string::npos) << check.m_strOut;
    EXPECT_NE(check.m_strOut.find("check xflash: ok\n"), std::string::npos) << check.m_strOut;

    CUnitSimProcess second;
    ASSERT_TRUE(second.Start({"--state", strState}));
    ASSERT_TRUE(port.Open(second.PtyPath()));
    // The second run starts from the saved state, so the loader answers straight away.
    EXPECT_EQ(port.Exchange("S", "ISP"), "ZIDURUZER T2v2 ISP") << "a blank flash leaves the loader running";
    port.Close();
    // SIGINT must end the program as cleanly as SIGTERM, with exit code 0.
    EXPECT_EQ(second.Stop(SIGINT), 0);
}

struct CBadInputCase {
    const char* m_pszName;
    std::vector<std::string> m_astrArgs;  // "DIR/" stands for the test's directory
    const char* m_pszFileText;            // written to DIR/file first; null: none
    const char* m_pszMessage;
};

class CUnitSimBadInput : public ::testing::TestWithParam<CBadInputCase> {};

TEST_P(CUnitSimBadInput, ExitsWithTwoAndSaysWhyLeavingTheFileAlone)
{
    const CBadInputCase& bad = GetParam();
    CScratchDir dir;
    std::vector<std::string> astrArgs;
    // "DIR/missing" becomes the scratch directory plus "/missing", and "DIR/" alone becomes the
    // directory itself, which LinkOnADirectory needs.
    for (std::string str : bad.m_astrArgs)
        astrArgs.push_back(str.compare(0, 4, "DIR/") == 0 ? dir.Path(str.substr(4)) : str);
    if (bad.m_pszFileText != nullptr)
        std::ofstream(dir.Path("file")) << bad.m_pszFileText;

    const CUnitSimProcess::CResult result = CUnitSimProcess::Run(astrArgs);
    EXPECT_EQ(result.m_nExit, 2);
    EXPECT_NE(result.m_strErr.find(bad.m_pszMessage), std::string::npos) << result.m_strErr;
    // A refused run writes nothing to stdout; all its words go to stderr.
    EXPECT_EQ(result.m_strOut, "");
    if (bad.m_pszFileText != nullptr) {
        // The file must be byte for byte what was written, so bad input never overwrites it.
        EXPECT_EQ(FileText(dir.Path("file")), bad.m_pszFileText);
    }
}

// CheckWithoutFile points at a file never created; the two corrupt-state rows write text that must
// be refused, with and without --check.
INSTANTIATE_TEST_SUITE_P(
    Cases, CUnitSimBadInput,
    ::testing::Values(
        CBadInputCase{"UnknownScenario", {"--scenario", "nosuch"}, nullptr, "unknown scenario \"nosuch\""},
        CBadInputCase{"BadFaults", {"--faults", "corrupt=2"}, nullptr, "--faults"},
        CBadInputCase{"UnknownOption", {"--port", "x"}, nullptr, "unknown argument \"--port\""},
        CBadInputCase{"CheckWithoutFile", {"--check", "--state", "DIR/missing"}, nullptr, "cannot be read"},
        CBadInputCase{"CorruptState", {"--state", "DIR/file"}, "not a state", "not a unit state file"},
        CBadInputCase{"CheckCorruptState", {"--check", "--state", "DIR/file"}, "VIVUNIT", "not a unit state file"},
        CBadInputCase{"LinkOnADirectory", {"--link", "DIR/"}, nullptr, "no link can be put there"}),
    [](const ::testing::TestParamInfo<CBadInputCase>& param) { return std::string(param.param.m_pszName); });
