// ziduruzer-installer-screenshots FOLDER: shows the main dialog idle and each secondary
// dialog on the display, one after the other, and saves what the display shows of each as
// FOLDER/<name>.png. Meant for a virtual X display (scripts/screenshots).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QWindow>
#include <cstdio>

#include "installation/TargetProduct.h"
#include "platform/Platform.h"
#include "ui/AboutDlg.h"
#include "ui/EulaDialog.h"
#include "ui/InstallerDlg.h"
#include "ui/PassFailDialog.h"
#include "ui/SerialNumberDialog.h"

namespace {

// How long to wait for the window to be mapped before grabbing it anyway.
constexpr int EXPOSE_TIMEOUT_MS = 5000;
// Extra event processing after exposure, so that pending paints reach the display before the grab.
constexpr int PAINT_SETTLE_MS = 300;

void ProcessEventsFor(int nMs)
{
    QElapsedTimer timer;
    timer.start();
    // Events run in slices of at most 20 ms, so the loop ends within about that much of nMs.
    while (timer.elapsed() < nMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The pixels the display holds for the window, once it is mapped and painted.
bool SaveScreenshot(QWidget& window, const QString& strPath)
{
    window.show();
    QElapsedTimer timer;
    timer.start();
    // The loop gives up after EXPOSE_TIMEOUT_MS without failing, and the grab then takes whatever
    // the display shows.
    while (!window.windowHandle()->isExposed() && timer.elapsed() < EXPOSE_TIMEOUT_MS)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ProcessEventsFor(PAINT_SETTLE_MS);
    // Reading from the screen captures what the display actually shows, unlike rendering the
    // widget into a pixmap.
    const QPixmap pixmap = window.screen()->grabWindow(window.winId());
    window.hide();
    return !pixmap.isNull() && pixmap.save(strPath, "PNG");
}

QString Text(EProductText eText)
{
    return QString::fromStdString(ProductText(eText));
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Exactly one argument besides the program name is accepted, the folder; exit code 2 marks bad
    // usage.
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: ziduruzer-installer-screenshots FOLDER\n");
        return 2;
    }
    const QDir folder(arguments.at(1));
    // mkpath(".") creates the folder along with any missing parents, and it succeeds when the
    // folder already exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }
    CInstallerDlg dlgMain(CPlatform::System());
    CEulaDialog dlgLicence;
    // The two results dialogs differ only in their text and result value, giving one completed
    // picture and one failed picture.
    CPassFailDialog dlgPassed(Text(PT_UPDATE_COMPLETE), 1, nullptr);
    CPassFailDialog dlgFailed(Text(PT_WARNING_NOT_FOUND), 0, nullptr);
    CAboutDlg dlgAbout;
    CSerialNumberDialog dlgSerialNumber;
    const struct {
        const char* pszName;
        QWidget* pWindow;
    } shots[] = {
        {"main-idle", &dlgMain},         {"licence", &dlgLicence},
        {"results-completed", &dlgPassed}, {"results-failed", &dlgFailed},
        {"about", &dlgAbout},            {"serial-number", &dlgSerialNumber},
    };
    // The first window that cannot be saved stops the run with exit code 1. Files saved earlier
    // stay, and each saved path is printed.
    for (const auto& shot : shots) {
        const QString strPath = folder.filePath(QString::fromUtf8(shot.pszName) + QStringLiteral(".png"));
        if (!SaveScreenshot(*shot.pWindow, strPath)) {
            std::fprintf(stderr, "could not save %s\n", qPrintable(strPath));
            return 1;
        }
        std::printf("%s\n", qPrintable(strPath));
    }
    return 0;
}
