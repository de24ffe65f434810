/*
 * Tests the single "debug.log" trace log that every CSerialPort shares. It covers escaping, the
 * header, the line formats, masking of a marked secret and the exchange lines of the VOV calls.
 * CTraceTest enters a fresh working directory and turns tracing on, and Body strips the two header
 * lines so each test compares only what it wrote. Tests on plain CSimPortTest keep tracing off and
 * check that no file appears.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "SimPortFixture.h"
#include "link/Trace.h"

namespace {
// The virtual clock starts at Thursday 1 January 2026, 12:00:00.
const std::string kHeaderPattern =
    "Installer compiled:  [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}  [0-9]{2}:[0-9]{2}:[0-9]{2}\n"
    "Time:  Thu Jan  1 12:00:00 2026\n";

// m_dir is a member, so the temporary directory is entered when the fixture is built, before SetUp
// opens the port.
class CTraceTest : public CSimPortTest {
protected:
    void SetUp() override
    {
        CSimPortTest::SetUp();
        // Set after the base SetUp, so ReopenPort itself runs untraced.
        m_port.m_bTrace = 1;
    }
    // The log after its two header lines.
    std::string Body()
    {
        std::string strLog = CScopedWorkDir::ReadLog();
        std::smatch header;
        // The pattern is anchored with ^, so the header must open the file. A mismatch prints the
        // whole log, and the whole log is then returned so the caller's comparison fails with it
        // too.
        EXPECT_TRUE(std::regex_search(strLog, header, std::regex("^" + kHeaderPattern))) << strLog;
        return header.empty() ? strLog : header.suffix().str();
    }

    CScopedWorkDir m_dir;
};

struct CBytesCase {
    std::string m_strData;
    // 1 writes '\n' as it is; 0 escapes it like any other control byte.
    int m_bNewline;
    std::string m_strLogged;
};

// Traced: CR becomes <0d>, 0x01 becomes <01>, DEL becomes <7f>, 0xff becomes <ff> and NUL becomes
// <00>, while '~' and the space stay as they are. The length 9 is given so the embedded NUL is
// kept.
const CBytesCase kBytesCases[] = {
    {"P1P0\n", 0, "P1P0<0a>"},
    {"P1P0\n", 1, "P1P0\n"},
    {std::string("a\r\x01~\x7f \xff\0z", 9), 0, "a<0d><01>~<7f> <ff><00>z"},
};
}  // namespace

TEST_F(CTraceTest, BytesAreWrittenAsTextOrEscapedAfterTheHeader)
{
    for (const CBytesCase& c : kBytesCases) {
        // Each case gets a new log with its own header, so Body sees only that case.
        RestartTraceLog();  // each case in a fresh log
        m_port.TraceBytes(c.m_strData.data(), UINT(c.m_strData.size()), c.m_bNewline);
        EXPECT_EQ(Body(), c.m_strLogged);
    }
}

TEST_F(CTraceTest, OneLogForAllPortsWithOneHeader)
{
    // A second port writes into the same log, and the header appears only once; texts without the
    // newline flag join with no separator.
    CSerialPort other(m_platform);
    other.m_bTrace = 1;
    m_port.TraceText("first ", 0);
    // Sleep(61000) on the virtual clock makes TraceTime print a time 61 seconds past the header's
    // time, so TraceTime reads the shared clock.
    m_clock.Sleep(61000);
    other.TraceString("second", 1);
    m_port.TraceTime();
    EXPECT_EQ(Body(), "first secondTime:  Thu Jan  1 12:01:01 2026\n");
}

TEST_F(CTraceTest, FunctionEntryAndExitDropTheClassName)
{
    // The text up to and including "::" is dropped, and a name without "::" is kept whole.
    m_port.TraceEnter("CSerialPort::FindVOV");
    m_port.TraceExit("CSerialPort::CheckConnectTo");
    m_port.TraceEnter("Plain");
    EXPECT_EQ(Body(), "FunctionEnter:  FindVOV\nFunctionExit:  CheckConnectTo\nFunctionEnter:  Plain\n");
}

TEST_F(CTraceTest, LevelWordsAndLineNumbers)
{
    // Level 0 gives Info, 1 gives Warning, and 2 and 7 give Error. A nonzero line number adds "at
    // line N", while 0 leaves it out.
    m_port.TraceLevel(0, "ok", 0);
    m_port.TraceLevel(1, "WriteToVOVAndWait had retries.", 0);
    m_port.TraceLevel(2, "bad", 12);
    m_port.TraceLevel(7, "worse", 0);
    EXPECT_EQ(Body(),
              "Info:  ok\nWarning:  WriteToVOVAndWait had retries.\nError at line 12:  bad\nError:  worse\n");
}

TEST_F(CTraceTest, PrintfFormatsWithoutANewlineAndTruncatesToItsBuffer)
{
    m_port.TracePrintf("%s@%s[%d] Error: %s", "..\\SerialPort", "CSerialPort::ConnectLoader", 2371,
                       "CheckConnectTo returned false");
    EXPECT_EQ(Body(), "..\\SerialPort@CSerialPort::ConnectLoader[2371] Error: CheckConnectTo returned false");
    RestartTraceLog();
    std::string strLong(5000, 'x');
    // A 5000-character result comes out as 4095 characters.
    m_port.TracePrintf("%s", strLong.c_str());
    EXPECT_EQ(Body(), std::string(4095, 'x'));
}

TEST_F(CTraceTest, MarkedSecretNeverReachesTheLog)
{
    {
        // Only for this scope: each full copy of the access code becomes eight asterisks, even
        // with the escaped newline after it, while the trailing partial copy stays visible.
        CTraceSecret secret(m_port, m_platform.m_settings.m_strLoaderAccessCode);
        m_port.TraceText("  \"F85352.9\n\"  \"F85352.9F85352.\"", 0);
    }
    // Logged unchanged once the secret's scope has ended.
    m_port.TraceText(" S3478", 0);
    EXPECT_EQ(Body(), "  \"********<0a>\"  \"********F85352.\" S3478");
}

TEST_F(CTraceTest, CallsFromTwoThreadsDoNotMixWithinALine)
{
    // Each thread writes 200 lines of 201 bytes. The body must be 400 lines, and every 201-byte
    // slice must be one whole line, so no call was split by the other thread's output.
    const std::string strLine = std::string(200, 'a') + "\n";
    auto trace = [&] {
        for (int i = 0; i < 200; ++i)
            m_port.TraceString(strLine, 1);
    };
    std::thread other(trace);
    trace();
    other.join();
    std::string strBody = Body();
    EXPECT_EQ(strBody.size(), 400 * strLine.size());
    for (size_t i = 0; i + strLine.size() <= strBody.size(); i += strLine.size())
        ASSERT_EQ(strBody.compare(i, strLine.size(), strLine), 0) << i;
}

// With m_bTrace off, none of the trace entry points creates the file, not even its header.
TEST_F(CSimPortTest, TraceOffCreatesNoLog)
{
    CScopedWorkDir dir;
    m_port.TraceText("x", 1);
    m_port.TraceTime();
    m_port.TraceEnter("CSerialPort::FindVOV");
    m_port.TraceLevel(2, "x", 1);
    m_port.TracePrintf("%d", 1);
    EXPECT_FALSE(CScopedWorkDir::LogExists());
}

TEST_F(CTraceTest, CleanExchangeIsOneLine)
{
    m_unit.On("P1P0\n", "\n");
    m_port.WriteToVOVAndWait("P1P0\n", 5, 500);
    // One line per exchange: the function name, then the sent bytes and the reply, each escaped
    // and quoted.
    EXPECT_EQ(Body(), "WriteToVOVAndWait:  \"P1P0<0a>\"  \"<0a>\"\n");
}

TEST_F(CTraceTest, RetriesShowTheWakeNewlinesTheDrainedBytesAndAWarning)
{
    // The first "?\n" draws a stray "12", the second draws CR LF. The line shows the send, the
    // stray bytes, a "\n" wake write, the resend and the reply, followed by a Warning line for the
    // retries.
    m_unit.On("?\n", "12", 0, 1).On("?\n", "\r\n");
    char szReply[8];
    EXPECT_EQ(m_port.WriteToVOVAndWaitFor("?\n", 2, 20, szReply, 7, 0, 3), 1);
    EXPECT_EQ(Body(), "WriteToVOVAndWaitFor:  \"?<0a>\"  \"12\"  \"<0a>\"  \"?<0a>\"  \"<0d><0a>\"\n"
                      "Warning:  WriteToVOVAndWaitFor had retries.\n");
}

TEST_F(CTraceTest, LateBytesDrainedBeforeTheCommandAreShown)
{
    m_unit.On("A\n", "late\nnext", 50).On("B\n", "\n");
    // WritePort sends without reading, so the unit's answer is still waiting when
    // WriteToVOVAndWait starts. It drains those bytes first and logs them in parentheses before
    // the command.
    m_port.WritePort("A\n", 2);
    m_clock.Sleep(60);
    m_port.WriteToVOVAndWait("B\n", 2, 100);
    EXPECT_EQ(Body(), "WriteToVOVAndWait:  (\"late<0a>next\")  \"B<0a>\"  \"<0a>\"\n");
}

TEST_F(CTraceTest, AccessCodeIsMaskedInTheExchangeLine)
{
    m_unit.On("\n", "\n");
    {
        CTraceSecret secret(m_port, m_platform.m_settings.m_strLoaderAccessCode);
        m_port.WriteToVOVAndWait("F85352.9\n", 9, 100);
    }
    EXPECT_EQ(Body(), "WriteToVOVAndWait:  \"********<0a>\"  \"<0a>\"\n");
    // Only the log is masked; the unit still receives the real bytes.
    EXPECT_EQ(m_unit.Received(), "F85352.9\n");
}

TEST_F(CSimPortTest, ExchangesWithTheTraceOffLeaveNoLog)
{
    CScopedWorkDir dir;
    m_unit.On("P1P0\n", "OK\n").On("l1;", "ok\n");
    char szReply[8];
    m_port.WriteToVOVAndWait("P1P0\n", 5, 100);
    m_port.PassThroughAndWaitFor("l1\n", 3, 100, szReply, 7);
    m_port.DrainInput(1);
    EXPECT_FALSE(CScopedWorkDir::LogExists());
}

TEST_F(CSimPortTest, ExchangesWorkWhenTheLogCannotBeCreated)
{
    CScopedWorkDir dir;
    // A directory named "debug.log" prevents the file from being created. The exchange must still
    // succeed, and nothing may be written inside that directory.
    std::filesystem::create_directory("debug.log");
    m_port.m_bTrace = 1;
    m_unit.On("P1P0\n", "\n");
    EXPECT_EQ(m_port.WriteToVOVAndWait("P1P0\n", 5, 100), 1);
    EXPECT_TRUE(std::filesystem::is_empty("debug.log"));
}
