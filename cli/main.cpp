// ziduruzer-install: the installer for a terminal. See --help.
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/ConsoleRun.h"
#include "cli/ExitCodes.h"
#include "cli/Options.h"
#include "cli/RunTarget.h"
#include "cli/SerialNumberAnswers.h"
#include "cli/TerminalPrompt.h"
#include "installation/TargetProduct.h"
#include "platform/WorkerThread.h"

namespace {
int UsageError(const std::string& strError)
{
    std::cerr << "ziduruzer-install: " << strError << "\nTry 'ziduruzer-install --help'.\n";
    return EXIT_USAGE;
}

// The display chooses its kind from stdout's descriptor. Every worker thread is waited for before
// the display and the run on this frame are destroyed.
int RunInstaller(CPlatform& platform, CLineInput& input, CInterruptSignals& signals)
{
    const std::unique_ptr<CProgressDisplay> pProgress =
        MakeProgressDisplay(std::cout, *platform.m_pClock, STDOUT_FILENO);
    CConsoleRun run(*pProgress, std::cout, input, signals);
    CInstallerThread* pThread = BeginInstallerThread(platform);
    // Without a thread, nothing has run, so the run is never started and the exit code is
    // EXIT_FAILED.
    if (pThread == nullptr) {
        std::cout << "Error! Thread creation failed" << std::endl;
        return EXIT_FAILED;
    }
    const int nExitCode = run.Run(pThread);
    WaitForAllWorkerThreads();
    return nExitCode;
}

// A target that cannot end well turns a completed run into a failed one.
int Finish(CRunTarget& target, int nExitCode)
{
    std::string strError;
    if (target.Finish(std::cout, &strError))
        return nExitCode;
    std::cerr << "ziduruzer-install: " << strError << std::endl;
    // A failed finish only downgrades a completed run. For example, EXIT_COMPLETED becomes
    // EXIT_FAILED, while EXIT_ABORTED stays EXIT_ABORTED; the reason is printed either way.
    return nExitCode == EXIT_COMPLETED ? EXIT_FAILED : nExitCode;
}

int Install(const COptions& options)
{
    CInterruptSignals signals;  // before any thread starts
    std::string strError;
    const std::unique_ptr<CRunTarget> pTarget = MakeRunTarget(options, &strError);
    // A null target is a simulated unit whose state file cannot be used, and it is reported as a
    // usage error.
    if (!pTarget)
        return UsageError(strError);
    CTerminalLineInput input(STDIN_FILENO, signals.Fd());
    // Unless m_bAcceptLicence is set, a refusal or missing answer aborts before the platform is
    // fetched or any installer thread starts.
    if (!options.m_bAcceptLicence && !PromptLicence(input, std::cout)) {
        std::cout << "You must agree to the EULA in order to install the firmware upgrade." << std::endl;
        return EXIT_ABORTED;
    }
    CPlatform& platform = pTarget->Platform();
    CConsoleSerialNumberPrompt askOnTerminal;
    CGivenSerialNumber givenNumber(options.m_nSerialNumber);
    // Both prompts live on this frame, which outlasts RunInstaller, so the platform's pointer
    // stays valid for the whole run; m_bSerialNumber selects the fixed number.
    platform.m_pPrompt = options.m_bSerialNumber ? static_cast<CSerialNumberPrompt*>(&givenNumber) : &askOnTerminal;
    return Finish(*pTarget, RunInstaller(platform, input, signals));
}
}  // namespace

int main(int argc, char* argv[])
{
    COptions options;
    std::string strError;
    // argv[0] is skipped. A parse error exits with EXIT_USAGE before help or version are looked
    // at.
    if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &strError))
        return UsageError(strError);
    // Help is checked before version, so a command line asking for both gets only the help.
    if (options.m_bHelp) {
        WriteHelp(std::cout);
        return EXIT_COMPLETED;
    }
    if (options.m_bVersion) {
        std::cout << ProductText(PT_INSTALLER_VERSION) << '\n';
        return EXIT_COMPLETED;
    }
    return Install(options);
}
