#pragma once
// A terminal run in the test's process: interrupt signals, plain progress lines into a
// string, typed lines, and an installer thread whose run body the test supplies.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptedLineInput.h"
#include "cli/ConsoleRun.h"
#include "cli/InterruptSignals.h"
#include "cli/SerialNumberAnswers.h"
#include "installation/InstallerThread.h"
#include "platform/Clock.h"
#include "platform/Platform.h"

class CNoDevices : public CSerialDeviceProvider {
public:
    std::unique_ptr<CSerialDevice> Open(const std::string&) override { return nullptr; }
};

class CScriptedRunThread : public CInstallerThread {
public:
    typedef std::function<int(CScriptedRunThread&)> RunBody;
    CScriptedRunThread(CPlatform& platform, RunBody fnRun) : CInstallerThread(platform), m_fnRun(std::move(fnRun))
    {
    }
    int RunInstallation() override { return m_fnRun(*this); }

    // The run's question, as an operation of the run asks it.
    bool AskSerialNumber(long* pnSerialNumber) { return m_port.m_pPlatform->m_pPrompt->AskSerialNumber(pnSerialNumber); }
    // Sends nSignal to the process, as Ctrl-C or kill does, and waits until the front end
    // has set the abort flag; false when it never did.
    bool Interrupt(int nSignal);
    // Sends nSignal to the process without waiting.
    static void Signal(int nSignal);

private:
    RunBody m_fnRun;
};

class CConsoleRunFixture : public ::testing::Test {
protected:
    CConsoleRunFixture();
    ~CConsoleRunFixture() override;

    // Runs fnRun on a worker to its end; the exit code.
    int Run(CScriptedRunThread::RunBody fnRun, CLineInput& input);
    int Run(CScriptedRunThread::RunBody fnRun) { return Run(std::move(fnRun), m_input); }
    std::vector<std::string> OutputLines() const;

    CInterruptSignals m_signals;  // first: every thread of the test inherits the blocked mask
    CNoDevices m_devices;
    CVirtualClock m_clock;
    CPlatform m_platform{m_devices, m_clock};
    CConsoleSerialNumberPrompt m_askOnTerminal;
    std::ostringstream m_out;
    CProgressLines m_progress{m_out, m_clock};
    CScriptedLineInput m_input;
};
