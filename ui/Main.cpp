// ziduruzer-installer: takes no options; the serial ports come from the platform layer
// (VIVORA_COM_PORTS or the machine's adapters).
#include <QApplication>

#include "platform/Platform.h"
#include "platform/WorkerThread.h"
#include "ui/InstallerApp.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    CInstallerApp theApp;
    theApp.InitInstance(CPlatform::System());
    WaitForAllWorkerThreads();
    return 0;
}
