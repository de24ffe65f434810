/*
 * Drives one firmware run at a time from the main dialog: OnInstall asks for the licence and
 * creates the worker suspended, then StartThread resumes it and posts it the dialog's handle. The
 * worker's status texts come back through UpdateStatus into m_strStatusLine, which DoDataExchange
 * binds to the status label. OnThreadClosing clears m_pThread, restores the buttons and shows the
 * results, whose Retry starts OnInstall again. Abort sets the run's shared flag and holds the
 * status line at "Aborting..." until the next run begins.
 */
#include "ui/InstallerDlg.h"

#include <QContextMenuEvent>
#include <QFontInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "installation/InstallerThread.h"
#include "installation/TargetProduct.h"
#include "installation/ThreadMessages.h"
#include "ui/AboutDlg.h"
#include "ui/EulaDialog.h"
#include "ui/MessageBox.h"
#include "ui/PassFailDialog.h"
#include "ui/Resource.h"
#include "ui/ResourceIcons.h"

const CDialogTemplate& CInstallerDlg::Template()
{
    static const CDialogTemplate spec = {
        IDD_INSTALLER_DIALOG, "", 399, 218,
        {
            {IDC_INSTRUCTIONS, EControlKind::Edit, CS_MULTILINE | CS_READONLY | CS_VSCROLL,
             nullptr, 12, 7, 380, 153},
            {IDC_INSTALL, EControlKind::PushButton, CS_NONE, "Install Upgrade Now", 122, 166, 100,
             14},
            {IDC_ABORT, EControlKind::PushButton, CS_NONE, "Abort", 239, 166, 56, 14},
            {IDC_PROGRESS, EControlKind::ProgressBar, CS_NONE, nullptr, 36, 185, 320, 14},
            {IDC_STATUS_LINE, EControlKind::Label, CS_NONE, nullptr, 34, 203, 323, 8},
        }};
    return spec;
}

QString CInstallerDlg::InstructionsText()
{
    return QStringLiteral(
        "Installation takes 15 to 40 minutes depending on version being overwritten.\r\n\r\n"
        "1. Save user settings in the setup menu.\r\n"
        "2. Load factory defaults in the setup menu.\r\n"
        "3. Turn off all connected sources and TV/projector.\r\n"
        "4. Connect your computer to the processor via the 9-pin RS-232 port.\r\n"
        "5. Click on \"Install Upgrade Now\". If installation fails, click on \"Install Upgrade "
        "Now\" again.\r\n"
        "6. When installation is complete, turn on the processor and load user settings. Check "
        "time and day settings.\r\n\r\n"
        "Do not turn anything on while software is loading. The processor will turn itself on "
        "and off during installation - do not press any buttons.\r\n\r\n"
        "Installation cannot be aborted while the video processor is programmed.");
}

// The DlgItem lookups work because the base constructor has already built every control from the
// template; m_wndDialog and m_wndProgress give the dialog and the progress bar handles that can be
// passed to the worker.
CInstallerDlg::CInstallerDlg(CPlatform& platform, QWidget* pParent)
    : CTemplateDialog(Template(), pParent),
      m_platform(platform),
      m_btnInstall(DlgItem<QPushButton>(IDC_INSTALL)),
      m_btnAbort(DlgItem<QPushButton>(IDC_ABORT)),
      m_editInstructions(DlgItem<QPlainTextEdit>(IDC_INSTRUCTIONS)),
      m_progress(DlgItem<QProgressBar>(IDC_PROGRESS)),
      m_hIcon(LoadAppIcon(IDR_MAINFRAME)),
      m_wndDialog(this),
      m_wndProgress(m_progress)
{
}

CInstallerThread* CInstallerDlg::BeginThread()
{
    return BeginInstallerThread(m_platform);
}

void CInstallerDlg::OnInitDialog()
{
    CTemplateDialog::OnInitDialog();
    setWindowIcon(m_hIcon);
    EnlargeInstructionsFont();
    // Qt ends lines with a line feed alone.
    m_editInstructions->setPlainText(InstructionsText().replace(QStringLiteral("\r\n"),
                                                                QStringLiteral("\n")));
    setWindowTitle(QString::fromStdString(ProductText(PT_INSTALLER_VERSION)));
    // Abort stays disabled until a run has started, and UpdateData(false) shows the still empty
    // status line.
    m_btnAbort->setEnabled(false);
    UpdateData(false);
}

// Bold by OR-ing 700 into the weight (400 becomes 956) and 1.3 times the height, truncated;
// the template font has no width of its own, so there is none to scale.
void CInstallerDlg::EnlargeInstructionsFont()
{
    const QFont font = m_editInstructions->font();
    m_fontInstructions = font;
    m_fontInstructions.setWeight(static_cast<QFont::Weight>(font.weight() | 700));
    m_fontInstructions.setPixelSize(QFontInfo(font).pixelSize() * 13 / 10);
    m_editInstructions->setFont(m_fontInstructions);
}

bool CInstallerDlg::DoDataExchange(bool bSaveAndValidate)
{
    DDX_Text(bSaveAndValidate, IDC_STATUS_LINE, m_strStatusLine);
    return true;
}

void CInstallerDlg::OnCommand(int nId)
{
    if (nId == IDC_INSTALL)
        OnInstall();
    else if (nId == IDC_ABORT)
        OnAbort();
    else
        CTemplateDialog::OnCommand(nId);
}

void CInstallerDlg::OnInstall()
{
    UpdateData(true);
    // m_pThread is non-null only from a successful BeginThread to the closing message;
    // OnThreadClosing clears it before the results dialog, so Retry gets past this check.
    if (m_pThread) {
        AppMessageBox(this, QStringLiteral("Previous operation still in progress, please wait"));
        return;
    }
    // The licence is asked for on every run, Retry included; any answer but IDOK ends here with no
    // thread created.
    CEulaDialog dlgLicence;
    if (dlgLicence.DoModal() != IDOK) {
        AppMessageBox(this, QStringLiteral(
                                "You must agree to the EULA in order to install the firmware upgrade."));
        return;
    }
    // Cleared before the new worker exists, so its first status text shows instead of the
    // "Aborting..." left over from an aborted run.
    m_bAborting = 0;
    m_pThread = BeginThread();
    // On failure the buttons keep their idle state, so Install stays usable.
    if (!m_pThread) {
        AppMessageBox(this, QStringLiteral("Error! Thread creation failed"));
        return;
    }
    m_btnInstall->setEnabled(false);
    m_btnAbort->setEnabled(true);
    StartThread();
}

// Once resumed the thread may end and delete itself at any time, so everything needed
// from it is taken first.
void CInstallerDlg::StartThread()
{
    m_pThread->m_pProgressCtrl = m_wndProgress.m_hWnd;
    m_pbAbort = m_pThread->AbortFlag();
    const DWORD dwThreadId = m_pThread->m_dwThreadId;
    m_pThread->ResumeThread();
    PostThreadMessage(dwThreadId, UM_START_PROCESSING, reinterpret_cast<WPARAM>(m_wndDialog.m_hWnd), 0);
}

void CInstallerDlg::OnAbort()
{
    if (!m_pThread)
        return;
    *m_pbAbort = 1;
    m_bAborting = 1;
    B_STR empty;
    UpdateStatus(&empty);
}

void CInstallerDlg::UpdateStatus(B_STR* pStatus)
{
    // While aborting, any text from the worker is ignored; otherwise a null m_pText keeps the
    // line's current text, but UpdateData still runs in the direction m_bSaveAndValidate asks.
    if (m_bAborting)
        m_strStatusLine = QStringLiteral("Aborting...");
    else if (pStatus->m_pText)
        m_strStatusLine = QString::fromStdString(*pStatus->m_pText);
    UpdateData(pStatus->m_bSaveAndValidate != 0);
}

void CInstallerDlg::OnThreadClosing(WPARAM wParam, LPARAM lParam)
{
    // Shows "Aborting..." once more if Abort was pressed, otherwise keeps the last text.
    B_STR empty;
    UpdateStatus(&empty);
    m_pThread = nullptr;
    // A nonzero wParam replaces the text, while lParam alone picks pass or fail for the results,
    // so a run aborted after its last check can show success with "Installation aborted by user".
    if (wParam)
        m_strStatusLine = QStringLiteral("Installation aborted by user");
    m_btnInstall->setEnabled(true);
    m_btnAbort->setEnabled(false);
    UpdateData(false);
    CPassFailDialog dlgResults(m_strStatusLine, int(lParam), this);
    // The results dialog runs modally inside this message handler; Retry goes straight back into
    // OnInstall from here.
    if (dlgResults.DoModal() == IDRETRY_RESULT)
        OnInstall();
}

// Closing the window, Enter and Escape would end the program under a running worker.
bool CInstallerDlg::RefuseWhileRunning()
{
    if (!m_pThread)
        return false;
    OwnedMessageBox(this,
                    QStringLiteral("Programming still in progress, to exit press abort and wait "
                                   "for the current step to complete."),
                    QStringLiteral("Error"));
    return true;
}

void CInstallerDlg::OnClose()
{
    if (!RefuseWhileRunning())
        CTemplateDialog::OnClose();
}

void CInstallerDlg::OnOK()
{
    if (!RefuseWhileRunning())
        CTemplateDialog::OnOK();
}

void CInstallerDlg::OnCancel()
{
    if (!RefuseWhileRunning())
        CTemplateDialog::OnCancel();
}

void CInstallerDlg::OnSysCommand(UINT nID)
{
    // The low four bits are masked off before comparing, as with system command ids; any other
    // command is ignored.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    }
}

// Qt gives no way into the window manager's system menu, so the about command is offered
// on the window's own context menu.
void CInstallerDlg::contextMenuEvent(QContextMenuEvent* pEvent)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("&About Installer..."), this,
                   [this] { OnSysCommand(IDM_ABOUTBOX); });
    // exec blocks until the menu closes, so the local menu outlives its action's call.
    menu.exec(pEvent->globalPos());
}
