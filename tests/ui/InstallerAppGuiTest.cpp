// The application object shows the main dialog modally and ends with it.
#include <gtest/gtest.h>

#include "GuiFixture.h"
#include "InstallerDlgFixture.h"
#include "ui/Resource.h"

namespace {

TEST(InstallerApp, ShowsTheMainDialogUntilItEnds)
{
    CNoSerialDevices devices;
    CVirtualClock clock;
    CPlatform platform(devices, clock);
    CInstallerApp app;
    QString strCaption;
    WhenModalOf<CInstallerDlg>([&strCaption](CInstallerDlg* pDlg) {
        strCaption = pDlg->windowTitle();
        PressKey(Qt::Key_Escape)(*pDlg);
    });
    EXPECT_EQ(app.InitInstance(platform), FALSE);
    EXPECT_EQ(strCaption, QStringLiteral("Ziduruzer T2v Installer Version 3.09"));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // The run's serial-number question and busy cursor go to the desktop.
    EXPECT_NE(platform.m_pPrompt, nullptr);
    EXPECT_NE(platform.m_pWaitCursor, nullptr);
}

}  // namespace
