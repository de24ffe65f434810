// ziduruzer-install: the installer for a terminal. See --help.
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/ConsoleRun.h"
#include "cli/ExitCodes.h"
#include "cli/Options.h"
#include "cli/SerialNumberAnswers.h"
#include "cli/TerminalPrompt.h"
#include "installation/TargetProduct.h"
#include "platform/TermiosSerialDevice.h"
#include "platform/WorkerThread.h"

namespace {
// The serial devices given with --port, in place of the platform's own list.
struct CGivenPorts {
    explicit CGivenPorts(const std::vector<std::string>& astrPaths) : m_devices(CPortMap(astrPaths)) {}

    CTermiosDeviceProvider m_devices;
    CSystemClock m_clock;
    CPlatform m_platform{m_devices, m_clock, CSettings::FromEnvironment()};
};

int UsageError(const std::string& strError)
{
    std::cerr << "ziduruzer-install: " << strError << "\nTry 'ziduruzer-install --help'.\n";
    return EXIT_USAGE;
}

int RunInstaller(CPlatform& platform, CLineInput& input, CInterruptSignals& signals)
{
    const std::unique_ptr<CProgressDisplay> pProgress =
        MakeProgressDisplay(std::cout, *platform.m_pClock, STDOUT_FILENO);
    CConsoleRun run(*pProgress, std::cout, input, signals);
    CInstallerThread* pThread = BeginInstallerThread(platform);
    if (pThread == nullptr) {
        std::cout << "Error! Thread creation failed" << std::endl;
        return EXIT_FAILED;
    }
    const int nExitCode = run.Run(pThread);
    WaitForAllWorkerThreads();
    return nExitCode;
}

int Install(const COptions& options)
{
    CInterruptSignals signals;  // before any thread starts
    CTerminalLineInput input(STDIN_FILENO, signals.Fd());
    if (!options.m_bAcceptLicence && !PromptLicence(input, std::cout)) {
        std::cout << "You must agree to the EULA in order to install the firmware upgrade." << std::endl;
        return EXIT_ABORTED;
    }
    std::unique_ptr<CGivenPorts> pGivenPorts;
    if (!options.m_astrPorts.empty())
        pGivenPorts = std::make_unique<CGivenPorts>(options.m_astrPorts);
    CPlatform& platform = pGivenPorts ? pGivenPorts->m_platform : CPlatform::System();
    CConsoleSerialNumberPrompt askOnTerminal;
    CGivenSerialNumber givenNumber(options.m_nSerialNumber);
    platform.m_pPrompt = options.m_bSerialNumber ? static_cast<CSerialNumberPrompt*>(&givenNumber) : &askOnTerminal;
    return RunInstaller(platform, input, signals);
}
}  // namespace

int main(int argc, char* argv[])
{
    COptions options;
    std::string strError;
    if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &strError))
        return UsageError(strError);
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
