/*
 * Tests the console front end of an installer run: how interrupt signals during a step change the
 * output lines and the exit code, how status texts and progress percentages appear in the order
 * they were posted, and how the serial-number question is asked, answered, left empty or cancelled
 * by Ctrl-C. Each test scripts the run body of the installer thread and checks the lines written
 * to the fixture's output.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <future>
#include <unistd.h>

#include "ConsoleRunFixture.h"
#include "cli/LineInput.h"
#include "installation/ProgressSink.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {
class ConsoleRun : public CConsoleRunFixture {};

const char ABORTING[] = "Aborting...";
const char CLOSE_GUARD[] =
    "Programming still in progress, to exit press abort and wait for the current step to complete.";
const char ABORTED[] = "Installation aborted by user";
const char COMPLETED[] = "Firmware install completed successfully!";
const char FAILED[] = "Firmware install failed! Please try again.";

struct CInterruptCase {
    const char* m_pszName;
    std::vector<int> m_anSignals;  // sent during the run's one step, in this order
    int m_nResult;
    int m_nExitCode;
    std::vector<std::string> m_astrLines;
};

void PrintTo(const CInterruptCase& test, std::ostream* pStream)
{
    *pStream << test.m_pszName;
}

class ConsoleRunInterrupt : public CConsoleRunFixture, public ::testing::WithParamInterface<CInterruptCase> {};

// With no signal, a run result of 1 gives exit code 0 and a result of 0 gives 1. After an
// interrupt, the exit code is 3 unless the run still returns 1. A second signal adds the
// close-guard line once.
const CInterruptCase g_aInterruptCases[] = {
    {"NoneCompleted", {}, 1, 0, {"step", COMPLETED}},
    {"NoneFailed", {}, 0, 1, {"step", FAILED}},
    {"CtrlCAbortsTheRun", {SIGINT}, 0, 3, {ABORTING, "step", ABORTED, FAILED}},
    {"CtrlCTooLateToStopACompletedRun", {SIGINT}, 1, 0, {ABORTING, "step", ABORTED, COMPLETED}},
    {"SecondCtrlCWarnsAndTheRunGoesOn", {SIGINT, SIGINT}, 0, 3, {ABORTING, CLOSE_GUARD, "step", ABORTED, FAILED}},
    {"TermAbortsAsCtrlCDoes", {SIGTERM, SIGINT}, 0, 3, {ABORTING, CLOSE_GUARD, "step", ABORTED, FAILED}},
    {"HangUpAbortsAsCtrlCDoes", {SIGHUP, SIGTERM}, 0, 3, {ABORTING, CLOSE_GUARD, "step", ABORTED, FAILED}},
};
}  // namespace

TEST_P(ConsoleRunInterrupt, FirstInterruptAbortsLaterOnesWarn)
{
    const CInterruptCase& test = GetParam();
    const int nExitCode = Run([&test](CScriptedRunThread& thread) {
        for (size_t i = 0; i < test.m_anSignals.size(); ++i) {
            // Only the first signal waits for the abort flag; the later ones go out at once, so
            // they arrive while the run is already aborting.
            if (i == 0)
                EXPECT_TRUE(thread.Interrupt(test.m_anSignals[i])) << "the first interrupt sets the abort flag";
            else
                CScriptedRunThread::Signal(test.m_anSignals[i]);
        }
        // The step in progress runs to its end; only the run decides to stop.
        thread.PostStatus("step");
        return test.m_nResult;
    });
    EXPECT_EQ(test.m_nExitCode, nExitCode);
    EXPECT_THAT(OutputLines(), ElementsAreArray(test.m_astrLines));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleRunInterrupt, ::testing::ValuesIn(g_aInterruptCases),
                         [](const auto& param) { return std::string(param.param.m_pszName); });

TEST_F(ConsoleRun, StatusTextsAndProgressInPostedOrder)
{
    const int nExitCode = Run([](CScriptedRunThread& thread) {
        // A range of 0 to 10 with position 5 prints 50%, and position 10 prints 100%; Show(0) adds
        // no line.
        CThreadedProgressCtrl progress(thread.m_pProgressCtrl);
        thread.PostStatus("Erasing");
        progress.SetRange(0, 10);
        progress.SetPos(5);
        thread.PostStatus("Erasing");
        progress.SetPos(10);
        progress.Show(0);
        thread.PostStatus("Done");
        return 1;
    });
    // A run result of 1 maps to exit code 0, with COMPLETED as the last line.
    EXPECT_EQ(0, nExitCode);
    EXPECT_THAT(OutputLines(),
                ElementsAre("Erasing", "Progress: 50%", "Erasing", "Progress: 100%", "Done", COMPLETED));
}

TEST_F(ConsoleRun, SerialNumberIsAskedOnTheTerminalUntilValid)
{
    // The first answer, 0, is outside 1 to 99999999, so the prompt asks again and takes 4711.
    m_input.m_astrLines = {"0", "4711"};
    Run([](CScriptedRunThread& thread) {
        long nSerialNumber = 0;
        const bool bGiven = thread.AskSerialNumber(&nSerialNumber);
        thread.PostStatus(bGiven ? "Serial number " + std::to_string(nSerialNumber) : "none");
        return 0;
    });
    const std::string strOut = m_out.str();
    EXPECT_NE(std::string::npos, strOut.find("Please enter an integer between 1 and 99999999.\n"));
    EXPECT_NE(std::string::npos, strOut.find("\nSerial number 4711\n")) << strOut;
}

TEST_F(ConsoleRun, EmptyAnswerGivesTheRunNoSerialNumber)
{
    m_input.m_astrLines = {""};
    Run([](CScriptedRunThread& thread) {
        long nSerialNumber = 0;
        thread.PostStatus(thread.AskSerialNumber(&nSerialNumber) ? "number" : "none");
        return 0;
    });
    // The second-to-last line is what the run posted; the last one is the result line.
    EXPECT_EQ("none", OutputLines().at(OutputLines().size() - 2));
}

namespace {
// Tells when the prompt starts waiting for a line that never comes.
class CSilentTerminal final : public CLineInput {
public:
    // Input comes from a pipe whose write end never gets data, so ReadLine blocks until the
    // interrupt descriptor becomes readable.
    explicit CSilentTerminal(int nInterruptFd)
    {
        (void)!pipe2(m_anPipe, O_CLOEXEC);
        m_pInput = std::make_unique<CTerminalLineInput>(m_anPipe[0], nInterruptFd);
    }
    ~CSilentTerminal() override
    {
        close(m_anPipe[0]);
        close(m_anPipe[1]);
    }
    bool ReadLine(std::string* pstrLine) override
    {
        // Tells the test thread before blocking, so Ctrl-C is sent only while the prompt waits.
        m_waiting.set_value();
        return m_pInput->ReadLine(pstrLine);
    }
    bool Echoes() const override { return true; }

    std::promise<void> m_waiting;

private:
    int m_anPipe[2] = {-1, -1};
    std::unique_ptr<CTerminalLineInput> m_pInput;
};
}  // namespace

TEST_F(ConsoleRun, CtrlCAtTheSerialNumberQuestionCancelsItAndAborts)
{
    // The terminal watches the fixture's interrupt descriptor, so the SIGINT sent below ends its
    // wait.
    CSilentTerminal terminal(m_signals.Fd());
    std::future<void> waiting = terminal.m_waiting.get_future();
    std::thread pressCtrlC([&waiting] {
        waiting.wait();
        CScriptedRunThread::Signal(SIGINT);
    });
    const int nExitCode = Run(
        [](CScriptedRunThread& thread) {
            long nSerialNumber = 0;
            thread.PostStatus(thread.AskSerialNumber(&nSerialNumber) ? "number" : "none");
            return 0;
        },
        terminal);
    pressCtrlC.join();
    EXPECT_EQ(3, nExitCode);
    const std::vector<std::string> astrLines = OutputLines();
    ASSERT_GE(astrLines.size(), 4u);
    // Only the last four lines are checked, because the prompt's own text comes before them.
    EXPECT_THAT(std::vector<std::string>(astrLines.end() - 4, astrLines.end()),
                ElementsAre(ABORTING, "none", ABORTED, FAILED));
}
