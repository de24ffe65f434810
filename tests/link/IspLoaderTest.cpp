/*
 * Tests CSerialPort's ISP loader routines (connect, speed switch and exit) against the scripted
 * unit of CUnitLinkTest. Each Rule gives a program and baud, the bytes received, the reply, and
 * optionally the program the unit moves to. This lets a test model a unit restarting from
 * application to loader, or changing speed. m_strProgram picks the starting program, and kAnyBaud
 * matches every speed. After each call the tests check the writes and their bauds, the pauses
 * between bursts, and the port fields the routines leave set: state, speed index, loader version,
 * model, hardware flags and status text.
 */
#include <gtest/gtest.h>

#include "UnitLinkFixture.h"
#include "link/HardwareFlags.h"
#include "link/IspLoader.h"

namespace {
using Strings = std::vector<std::string>;
const std::string kT2vBanner = "Ziduruzer T2v v3.09\r\n";
const std::string kLoaderBanner = "ZIDURUZER T2v2 ISP\r\n";

class CIspLoaderTest : public CUnitLinkTest {
protected:
    // The ISP loader as program strProgram at dwBaud: "??" to the query, its banner for
    // "S", its version for "V".
    void Loader(const std::string& strProgram, DWORD dwBaud, const std::string& strBanner = kLoaderBanner,
                const std::string& strVersion = "35")
    {
        Rule(strProgram, dwBaud, "?\n", "??");
        Rule(strProgram, dwBaud, "S", strBanner);
        Rule(strProgram, dwBaud, "V", strVersion);
    }
    // Time from the end of burst i-1 to the start of burst i. i must be at least 1, and at()
    // throws past the end.
    uint64_t GapBefore(size_t i) const
    {
        auto bursts = m_unit.Bursts();
        return bursts.at(i).m_nStartNs - bursts.at(i - 1).m_nEndNs;
    }
};
}  // namespace

TEST_F(CIspLoaderTest, ConnectFromTheApplicationRestartsIntoTheLoaderWithoutASpeedCommand)
{
    // The application answers the query only at 19200. The next two rules acknowledge the access
    // line and then restart the unit into the loader.
    Rule("app", 19200, "?\n", kT2vBanner);
    Rule("app", kAnyBaud, "F85352.9\n", "\n");
    Rule("app", kAnyBaud, "Z\n", "", "loader");
    Loader("loader", 19200);
    ASSERT_EQ(m_port.ConnectLoader(&m_strStatus), 1);
    // The first two writes identify the application. After the restart, the same newline and query
    // find the loader, then S and V read its banner and version, with no speed command in between.
    EXPECT_EQ(Writes(), (Strings{"\n", "?\n", "F85352.9\n", "\n", "Z\n", "\n", "?\n", "S", "V"}));
    EXPECT_GE(GapBefore(5), 3000 * kMsNs);  // the loader starts
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_LOADER);
    EXPECT_EQ(m_port.m_nSpeedIndex, 0);
    // The version reply "35" is read as the first digit times 100 plus the second character minus
    // '0': 300 + 5.
    EXPECT_EQ(m_port.m_nLoaderVersion, 305);
    EXPECT_EQ(m_port.m_nModel, 11);
    // A connect that needs no speed change leaves the status empty.
    EXPECT_EQ(m_strStatus, "");
}

TEST_F(CIspLoaderTest, ConnectFromTheDebugInterpreterSendsItsLoaderCode)
{
    m_strProgram = "debug";
    Rule("debug", kAnyBaud, "?\n", "Invalid Command\r\n");
    Rule("debug", kAnyBaud, "hxfh86\n", "\n", "loader");
    Loader("loader", 19200);
    ASSERT_EQ(m_port.ConnectLoader(&m_strStatus), 1);
    // The debug interpreter is queried three times before its loader code goes out.
    EXPECT_EQ(Writes(), (Strings{"\n", "?\n", "\n", "?\n", "\n", "?\n", "hxfh86\n", "\n", "?\n", "S", "V"}));
}

TEST_F(CIspLoaderTest, ALoaderMetAt115200IsSwitchedBackTo19200)
{
    m_strProgram = "fast";
    Loader("fast", 115200, kLoaderBanner, "30");
    // A version 300 loader takes this speed command at 115200 and afterwards answers S only at
    // 19200.
    Rule("fast", 115200, std::string("h\x1D", 2), "\r", "slow");
    Rule("slow", 19200, "S", kLoaderBanner);
    OpenAtSpeed(7);
    ASSERT_EQ(m_port.ConnectLoader(&m_strStatus), 1);
    EXPECT_EQ(Writes(), (Strings{"\n", "?\n", "S", "V", std::string("h\x1D", 2), "S"}));
    // Everything up to the speed command goes at 115200, the speed of index 7 the port was opened
    // with; the banner request goes at 19200.
    EXPECT_EQ(WriteBauds(), (std::vector<DWORD>{115200, 115200, 115200, 115200, 115200, 19200}));
    EXPECT_EQ(m_port.m_nSpeedIndex, 0);
    EXPECT_EQ(m_strStatus, "Loader Baud Rate Changed");
}

TEST_F(CIspLoaderTest, ConnectGivesUpAfterThreeAttempts)
{
    m_port.m_nPortState = PORT_STATE_APPLICATION;
    // With no rules the unit never answers. The failure resets the state from APPLICATION to
    // UNKNOWN and closes the port.
    EXPECT_EQ(m_port.ConnectLoader(&m_strStatus), 0);
    EXPECT_EQ(m_strStatus, "Ziduruzer T2v loader not responding");
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_UNKNOWN);
    EXPECT_FALSE(m_port.IsPortOpen());
    // The query total is fixed by the nested retry counts, so changing any retry count changes it.
    EXPECT_EQ(Count("?\n"), 3u * 3 * 8);
}

TEST_F(CIspLoaderTest, TheTraceShowsEachFailedIdentificationAndNoAccessCode)
{
    CScopedWorkDir dir;
    m_port.m_bTrace = 1;
    // The application banner is given only once, so later identifications fail and each failure
    // writes the error line.
    Rule("app", 19200, "?\n", kT2vBanner, "", 1);
    Rule("app", kAnyBaud, "F85352.9\n", "\n");
    EXPECT_EQ(m_port.ConnectLoader(&m_strStatus), 0);
    std::string strLog = CScopedWorkDir::ReadLog();
    EXPECT_EQ(strLog.find("F85352.9"), std::string::npos);
    // The access line is logged masked, as asterisks followed by its newline byte; its text must
    // never appear.
    EXPECT_NE(strLog.find("\"********<0a>\""), std::string::npos);
    const std::string strError =
        "..\\SerialPort@CSerialPort::ConnectLoader[2371] Error: CheckConnectTo returned false";
    size_t nErrors = 0;
    for (size_t n = strLog.find(strError); n != std::string::npos; n = strLog.find(strError, n + 1))
        ++nErrors;
    EXPECT_EQ(nErrors, 2u);
    // The exit record is the last thing in the log; its 29 characters are the text plus its
    // newline.
    EXPECT_EQ(strLog.rfind("FunctionExit:  ConnectLoader\n"), strLog.size() - 29);
}

namespace {
// One case: a loader banner and version reply, the flags set before connecting, and the model,
// version and flags ConnectLoader must leave.
struct CLoaderFlagsCase {
    const char* m_pszName;
    std::string m_strBanner;
    std::string m_strVersion;
    uint16_t m_wFlags;
    int m_nModel;
    int m_nVersion;
    uint16_t m_wFlagsAfter;
};

// Versions follow first digit × 100 + (second character − '0'). "3:" gives 310 and "2x" gives 200
// + 72 = 272. A first digit of 0, a non-digit, or a single character gives 0. The flag changes
// depend on model and version, as each case name states.
const CLoaderFlagsCase kLoaderFlagsCases[] = {
    {"T1Version305IsAVov40Board", "ZIDURUZER T1 ISP\r\n", "35", HWF_BASE | HWF_EARLY_LOADER | HWF_HD, 9, 305,
     HWF_BASE | HWF_VOV40},
    {"T1Version304IsEarlyAndHd", "ZIDURUZER T1 ISP\r\n", "34", HWF_BASE, 9, 304,
     HWF_BASE | HWF_EARLY_LOADER | HWF_HD},
    {"Vov20Version310IsEarlyAndHd", "VOV 20 ISP\r\n", "3:", HWF_BASE, 1, 310, HWF_BASE | HWF_EARLY_LOADER | HWF_HD},
    {"Vov30Version300IsEarly", "VOV 30 ISP\r\n", "30", HWF_BASE, 2, 300, HWF_BASE | HWF_EARLY_LOADER},
    {"Vov30Version301IsNeither", "VOV 30 ISP\r\n", "31", HWF_BASE | HWF_EARLY_LOADER, 2, 301, HWF_BASE},
    {"T2vKeepsItsHdFlag", kLoaderBanner, "30", HWF_BASE | HWF_EARLY_LOADER | HWF_HD, 11, 300, HWF_BASE | HWF_HD},
    {"TwoNonDigitsAreVersion0", kLoaderBanner, "ab", HWF_BASE, 11, 0, HWF_BASE},
    {"FirstDigit0IsVersion0", kLoaderBanner, "09", HWF_BASE, 11, 0, HWF_BASE},
    {"OneDigitAloneIsVersion0", kLoaderBanner, "3", HWF_BASE, 11, 0, HWF_BASE},
    {"SecondCharacterCountsFromDigitZero", kLoaderBanner, "2x", HWF_BASE, 11, 272, HWF_BASE},
};

class CLoaderFlags : public CIspLoaderTest, public ::testing::WithParamInterface<CLoaderFlagsCase> {};
}  // namespace

TEST_P(CLoaderFlags, VersionAndFlags)
{
    const CLoaderFlagsCase& c = GetParam();
    m_strProgram = "loader";
    Loader("loader", 19200, c.m_strBanner, c.m_strVersion);
    // Flags are preset so each case shows which flags ConnectLoader sets and which it clears.
    m_port.m_wHardwareFlags = c.m_wFlags;
    ASSERT_EQ(m_port.ConnectLoader(&m_strStatus), 1);
    EXPECT_EQ(m_port.m_nModel, c.m_nModel);
    EXPECT_EQ(m_port.m_nLoaderVersion, c.m_nVersion);
    EXPECT_EQ(m_port.m_wHardwareFlags, c.m_wFlagsAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, CLoaderFlags, ::testing::ValuesIn(kLoaderFlagsCases),
                         [](const auto& param) { return std::string(param.param.m_pszName); });

TEST_F(CIspLoaderTest, AVersionNotReadIsAskedForAgainAtTheNextConnectAndAReadOneIsNot)
{
    m_strProgram = "loader";
    // The first V gets an unreadable reply once, so version 0 is kept and the second connect asks
    // again. Once 305 is read, the third connect sends no V.
    Rule("loader", kAnyBaud, "V", "ab", "", 1);
    Loader("loader", 19200, kLoaderBanner, "35");
    ASSERT_EQ(m_port.ConnectLoader(&m_strStatus), 1);
    EXPECT_EQ(m_port.m_nLoaderVersion, 0);
    ASSERT_EQ(m_port.ConnectLoader(&m_strStatus), 1);
    EXPECT_EQ(m_port.m_nLoaderVersion, 305);
    ASSERT_EQ(m_port.ConnectLoader(&m_strStatus), 1);
    EXPECT_EQ(Count("V"), 2u);
}

namespace {
// One speed switch: the known loader version, the direction, the expected command (empty when none
// is sent), and the bauds before and after.
struct CSpeedCase {
    const char* m_pszName;
    int m_nVersion;
    int m_bFast;
    std::string m_strSpeedCommand;  // empty: none
    DWORD m_dwFrom;
    DWORD m_dwTo;
};

// Versions 300 and up and versions 200 to 299 use different command bytes in each direction. Below
// 200 no command is sent; the port just changes speed and asks for the banner.
const CSpeedCase kSpeedCases[] = {
    {"Version300ToFast", 300, 1, std::string("h\x04", 2), 19200, 115200},
    {"Version300ToSlow", 310, 0, std::string("h\x1D", 2), 115200, 19200},
    {"Version200ToFast", 200, 1, std::string("h\x01", 2), 19200, 115200},
    {"Version299ToSlow", 299, 0, std::string("h\x0B", 2), 115200, 19200},
    {"Version150HasNoSpeedCommand", 150, 1, "", 19200, 115200},
};

class CLoaderSpeed : public CIspLoaderTest, public ::testing::WithParamInterface<CSpeedCase> {};
}  // namespace

TEST_P(CLoaderSpeed, SwitchesTheLoaderAndThePort)
{
    const CSpeedCase& c = GetParam();
    // With no command to move it, the unit starts directly in the switched program.
    m_strProgram = c.m_strSpeedCommand.empty() ? "switched" : "loader";
    Rule("loader", c.m_dwFrom, c.m_strSpeedCommand, "\r", "switched");
    Rule("switched", c.m_dwTo, "S", kLoaderBanner);
    m_port.m_nLoaderVersion = c.m_nVersion;
    // In these tests speed index 0 is 19200 and index 7 is 115200.
    OpenAtSpeed(c.m_dwFrom == 19200 ? 0 : 7);
    ASSERT_EQ(m_port.SwitchLoaderSpeed(c.m_bFast, &m_strStatus), 1);
    Strings astrWrites = {"S"};
    std::vector<DWORD> adwBauds = {c.m_dwTo};
    if (!c.m_strSpeedCommand.empty()) {
        astrWrites.insert(astrWrites.begin(), c.m_strSpeedCommand);
        adwBauds.insert(adwBauds.begin(), c.m_dwFrom);
    }
    EXPECT_EQ(Writes(), astrWrites);
    EXPECT_EQ(WriteBauds(), adwBauds);
    EXPECT_EQ(m_port.m_nSpeedIndex, c.m_bFast ? 7 : 0);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_LOADER);
    EXPECT_EQ(m_strStatus, "Loader Baud Rate Changed");
}

INSTANTIATE_TEST_SUITE_P(Cases, CLoaderSpeed, ::testing::ValuesIn(kSpeedCases),
                         [](const auto& param) { return std::string(param.param.m_pszName); });

TEST_F(CIspLoaderTest, ASilentLoaderFailsTheSwitchAfterThreeAttemptsInEachDirection)
{
    const struct {
        int m_bFast;
        const char* m_pszStatus;
        DWORD m_dwFrom;
        DWORD m_dwTo;
    } kCases[] = {
        {1, "Ziduruzer T2v loader not responding at 115200 kbs", 19200, 115200},
        {0, "Ziduruzer T2v loader not responding", 115200, 19200},
    };
    for (const auto& c : kCases) {
        // Each pass resets the version and reopens the port, because the failed switch closes it.
        m_port.m_nLoaderVersion = 300;
        OpenAtSpeed(c.m_dwFrom == 19200 ? 0 : 7);
        size_t nBefore = m_unit.Bursts().size();
        EXPECT_EQ(m_port.SwitchLoaderSpeed(c.m_bFast, &m_strStatus), 0);
        EXPECT_EQ(m_strStatus, c.m_pszStatus);
        EXPECT_FALSE(m_port.IsPortOpen());
        // Three sends of the speed command at each attempt, the first at the old speed;
        // then the banner request at the new one.
        auto bursts = m_unit.Bursts();
        ASSERT_EQ(bursts.size() - nBefore, 3u * 4);
        for (size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(bursts[nBefore + i].m_strBytes[0], i % 4 == 3 ? 'S' : 'h') << i;
            EXPECT_EQ(bursts[nBefore + i].m_dwBaud, i < 3 ? c.m_dwFrom : c.m_dwTo) << i;
        }
    }
}

// Connects at 19200, then switches up with the version 300 command and ends at speed index 7.
TEST_F(CIspLoaderTest, ConnectLoaderHighSpeedEndsAt115200)
{
    m_strProgram = "loader";
    Loader("loader", 19200, kLoaderBanner, "30");
    Rule("loader", 19200, std::string("h\x04", 2), "\r", "fast");
    Rule("fast", 115200, "S", kLoaderBanner);
    ASSERT_EQ(m_port.ConnectLoaderHighSpeed(&m_strStatus), 1);
    EXPECT_EQ(m_port.m_nSpeedIndex, 7);
    EXPECT_EQ(m_strStatus, "Loader Baud Rate Changed");
}

namespace {
struct CExitCase {
    const char* m_pszName;
    int m_nAppSpeedIndex;
    int m_bToDefaultSpeed;
    int m_nSpeedIndexAfter;
};

// An application speed index of -1 (none seen) and the default-speed flag both send the port back
// to index 0. Otherwise it returns to the application's index.
const CExitCase kExitCases[] = {
    {"BackToTheApplicationsFirstSpeed", 7, 0, 7},
    {"BackToTheDefaultSpeed", 7, 1, 0},
    {"ApplicationNeverSeen", -1, 0, 0},
};

class CExitLoader : public CIspLoaderTest, public ::testing::WithParamInterface<CExitCase> {};
}  // namespace

TEST_P(CExitLoader, LeavesWithMarkerAndX)
{
    const CExitCase& c = GetParam();
    m_strProgram = "loader";
    Loader("loader", 19200);
    // The loader acknowledges the y marker and then X, which restarts the application. The
    // application answers only at the expected speed, so the closing query proves the port
    // reopened at that speed.
    Rule("loader", 19200, "y", "\r");
    Rule("loader", 19200, "X", "\r", "app");
    Rule("app", g_adwSpeedTable[c.m_nSpeedIndexAfter], "?\n", kT2vBanner);
    m_port.m_nAppSpeedIndex = c.m_nAppSpeedIndex;
    ASSERT_EQ(m_port.ExitLoader(&m_strStatus, c.m_bToDefaultSpeed), 1);
    EXPECT_EQ(Writes(), (Strings{"\n", "?\n", "S", "y", "X", "\n", "?\n"}));
    // At least 2.5 s pass between the X and the next newline while the application starts.
    EXPECT_GE(GapBefore(5), 2500 * kMsNs);
    EXPECT_EQ(m_port.m_nSpeedIndex, c.m_nSpeedIndexAfter);
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_APPLICATION);
}

INSTANTIATE_TEST_SUITE_P(Cases, CExitLoader, ::testing::ValuesIn(kExitCases),
                         [](const auto& param) { return std::string(param.param.m_pszName); });

TEST_F(CIspLoaderTest, ExitLoaderFromTheDebugInterpreterReturnsToTheApplicationsSpeed)
{
    m_strProgram = "debug";
    Rule("debug", kAnyBaud, "?\n", "Invalid Command\r\n");
    // The debug interpreter takes its own exit line, sent once. The port comes back at the
    // application's speed index 6, where the unit answers at 57600.
    Rule("debug", kAnyBaud, "dx\n", "\n", "app");
    Rule("app", 57600, "?\n", kT2vBanner);
    m_port.m_nAppSpeedIndex = 6;
    ASSERT_EQ(m_port.ExitLoader(&m_strStatus, 0), 1);
    EXPECT_EQ(Count("dx\n"), 1u);
    EXPECT_EQ(m_port.m_nSpeedIndex, 6);
}

TEST_F(CIspLoaderTest, ExitLoaderFailsWithThePortLeftOpen)
{
    m_port.m_nPortState = PORT_STATE_LOADER;
    // A loader that never answers makes the exit fail. The state is reset to UNKNOWN, but unlike a
    // failed connect, the port stays open.
    EXPECT_EQ(m_port.ExitLoader(&m_strStatus, 1), 0);
    EXPECT_EQ(m_strStatus, "Loader failed to exit");
    EXPECT_EQ(m_port.m_nPortState, PORT_STATE_UNKNOWN);
    EXPECT_TRUE(m_port.IsPortOpen());
}
