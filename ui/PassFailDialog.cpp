/*
 * Shows a run's result: a nonzero nResult picks the pass icon, the success headline and a disabled
 * Retry, zero picks the fail icon and the failure headline, and the run's status text fills the
 * read-only edit. Retry ends the dialog with IDRETRY_RESULT for the caller to act on.
 */
#include "ui/PassFailDialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/Resource.h"

const CDialogTemplate& CPassFailDialog::Template()
{
    static const CDialogTemplate spec = {
        IDD_PASS_FAIL, "Firmware Install Results", 247, 89,
        {
            {IDOK, EControlKind::PushButton, CS_DEFAULT, "OK", 62, 68, 50, 14},
            {IDC_RETRY, EControlKind::PushButton, CS_NONE, "Retry", 134, 68, 50, 14},
            {IDC_RESULT_TEXT, EControlKind::Edit, CS_MULTILINE | CS_READONLY | CS_VSCROLL,
             nullptr, 7, 32, 233, 32},
            {IDC_HEADLINE, EControlKind::Label, CS_NONE, "Static", 62, 15, 167, 8},
            {IDC_PASS_ICON, EControlKind::Icon, CS_NONE, nullptr, 38, 11, 20, 20, IDI_PASS},
            {IDC_FAIL_ICON, EControlKind::Icon, CS_NONE, nullptr, 38, 11, 20, 20, IDI_FAIL},
        }};
    return spec;
}

CPassFailDialog::CPassFailDialog(const QString& strText, int nResult, QWidget* pParent)
    : CTemplateDialog(Template(), pParent),
      m_strText(strText),
      m_nResult(nResult),
      m_iconFail(DlgItem<QLabel>(IDC_FAIL_ICON)),
      m_iconPass(DlgItem<QLabel>(IDC_PASS_ICON)),
      m_staticHeadline(DlgItem<QLabel>(IDC_HEADLINE)),
      m_btnRetry(DlgItem<QPushButton>(IDC_RETRY)),
      m_editText(DlgItem<QPlainTextEdit>(IDC_RESULT_TEXT))
{
}

void CPassFailDialog::OnInitDialog()
{
    CTemplateDialog::OnInitDialog();
    QLabel* pUnusedIcon = m_nResult ? m_iconFail : m_iconPass;
    pUnusedIcon->setEnabled(false);
    pUnusedIcon->hide();
    if (m_nResult) {
        m_staticHeadline->setText(QStringLiteral("Firmware install completed successfully!"));
        m_btnRetry->setEnabled(false);
    } else {
        m_staticHeadline->setText(QStringLiteral("Firmware install failed! Please try again."));
    }
    m_editText->setPlainText(m_strText);
}

void CPassFailDialog::OnCommand(int nId)
{
    if (nId == IDC_RETRY)
        EndDialog(IDRETRY_RESULT);
    else
        CTemplateDialog::OnCommand(nId);
}
