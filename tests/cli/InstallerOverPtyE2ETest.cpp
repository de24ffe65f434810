// ziduruzer-install against vivora-unit-sim on a pseudo-terminal: the real serial layer, in
// real time, the way a user tries the installer without a unit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "ProgramFixture.h"
#include "TextLines.h"
#include "sim/UnitSimProcessFixture.h"

TEST(InstallerOverPty, BringsACurrentUnitThroughARunToCompletion)
{
    CScratchDir dir;
    CUnitSimProcess unit;
    const std::string strState = dir.Path("unit.state");
    ASSERT_TRUE(unit.Start({"--scenario", "current", "--state", strState}));
    setenv("VIVORA_COM_PORTS", unit.PtyPath().c_str(), 1);
    const CProgramRun run = RunInstallerProgram({"--accept-licence"});
    unsetenv("VIVORA_COM_PORTS");
    EXPECT_EQ(0, run.m_nExitCode) << run.m_strOut << run.m_strErr;
    EXPECT_THAT(TextLines(run.m_strOut), ::testing::Contains("Ziduruzer T2v code update complete."));
    EXPECT_EQ(0, unit.Stop());
    EXPECT_EQ(0, CUnitSimProcess::Run({"--check", "--state", strState}).m_nExit) << "the unit still holds the release";
}
