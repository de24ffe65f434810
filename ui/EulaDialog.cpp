/*
 * Shows the licence from g_szLicenceText, decoded as UTF-8, in a read-only multi-line edit built
 * from a static template; the edit is looked up once in the constructor, after the base class has
 * built the controls, and filled in OnInitDialog.
 */
#include "ui/EulaDialog.h"

#include <QPlainTextEdit>

#include "installation/LicenceText.h"
#include "ui/Resource.h"

const CDialogTemplate& CEulaDialog::Template()
{
    static const CDialogTemplate spec = {
        IDD_EULA, "End User License Agreement", 247, 169,
        {
            {IDC_LICENCE, EControlKind::Edit, CS_MULTILINE | CS_READONLY | CS_VSCROLL, nullptr,
             7, 7, 233, 139},
            {IDOK, EControlKind::PushButton, CS_NONE, "I Accept", 62, 148, 50, 14},
            {IDCANCEL, EControlKind::PushButton, CS_DEFAULT, "Cancel", 134, 148, 50, 14},
        }};
    return spec;
}

QString CEulaDialog::LicenceText()
{
    return QString::fromUtf8(g_szLicenceText);
}

CEulaDialog::CEulaDialog(QWidget* pParent)
    : CTemplateDialog(Template(), pParent),
      m_editLicence(DlgItem<QPlainTextEdit>(IDC_LICENCE))
{
}

void CEulaDialog::OnInitDialog()
{
    CTemplateDialog::OnInitDialog();
    m_editLicence->setPlainText(LicenceText());
}
