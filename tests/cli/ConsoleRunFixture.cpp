/*
 * The scripted thread signals its own process and polls the abort flag, while Run drives a console
 * run over a suspended installer thread and waits for every worker thread before it returns the
 * exit code.
 */
#include "ConsoleRunFixture.h"

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

#include "TextLines.h"
#include "platform/WorkerThread.h"

bool CScriptedRunThread::Interrupt(int nSignal)
{
    Signal(nSignal);
    // Bounded only so that a broken front end fails the test instead of hanging it.
    for (int i = 0; i < 10000 && !IsAborted(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return IsAborted() != 0;
}

void CScriptedRunThread::Signal(int nSignal)
{
    kill(getpid(), nSignal);
}

CConsoleRunFixture::CConsoleRunFixture()
{
    // Serial-number questions from the run go to the terminal prompt.
    m_platform.m_pPrompt = &m_askOnTerminal;
}

CConsoleRunFixture::~CConsoleRunFixture()
{
    WaitForAllWorkerThreads();
}

int CConsoleRunFixture::Run(CScriptedRunThread::RunBody fnRun, CLineInput& input)
{
    CConsoleRun run(m_progress, m_out, input, m_signals);
    CScriptedRunThread* pThread = BeginThreadSuspended<CScriptedRunThread>(m_platform, std::move(fnRun));
    if (pThread == nullptr) {
        ADD_FAILURE() << "no worker thread";
        return -1;
    }
    const int nExitCode = run.Run(pThread);
    WaitForAllWorkerThreads();
    return nExitCode;
}

std::vector<std::string> CConsoleRunFixture::OutputLines() const
{
    return TextLines(m_out.str());
}
