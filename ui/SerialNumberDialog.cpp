/*
 * Builds the serial-number dialog from a fixed template: a prompt label, one edit, OK and Cancel.
 * It exchanges m_nSerialNumber with the edit. When the dialog is shown, the number is written into
 * the edit in decimal. OK reads it back through ParseSerialNumber, and if the parser refuses the
 * text, the dialog stays open and shows the parser's message.
 */
#include "ui/SerialNumberDialog.h"

#include <QLineEdit>

#include "installation/SerialNumberInput.h"
#include "ui/MessageBox.h"
#include "ui/Resource.h"

const CDialogTemplate& CSerialNumberDialog::Template()
{
    // The template is static because the base dialog keeps a reference to it, not a copy.
    static const CDialogTemplate spec = {
        IDD_SERIAL_NUMBER, "Confirm Serial Number", 187, 91,
        {
            {IDC_STATIC, EControlKind::Label, CS_NONE, g_szSerialNumberRequest, 14, 12, 158, 29},
            {IDC_SERIAL_NUMBER, EControlKind::Edit, CS_NONE, nullptr, 40, 41, 78, 14},
            {IDOK, EControlKind::PushButton, CS_DEFAULT, "OK", 24, 64, 50, 14},
            {IDCANCEL, EControlKind::PushButton, CS_NONE, "Cancel", 108, 64, 50, 14},
        }};
    return spec;
}

CSerialNumberDialog::CSerialNumberDialog(QWidget* pParent)
    : CTemplateDialog(Template(), pParent), m_editSerialNumber(DlgItem<QLineEdit>(IDC_SERIAL_NUMBER))
{
}

bool CSerialNumberDialog::DoDataExchange(bool bSaveAndValidate)
{
    if (!bSaveAndValidate) {
        m_editSerialNumber->setText(QString::number(m_nSerialNumber));
        return true;
    }
    std::string strRefusal;
    // A false return here makes OnOK skip EndDialog, so the dialog stays open.
    if (!ParseSerialNumber(m_editSerialNumber->text().toStdString(), &m_nSerialNumber, &strRefusal))
        return RefuseInput(QString::fromStdString(strRefusal));
    return true;
}

// The user is told why, and is put back in the edit with its text selected to retype.
bool CSerialNumberDialog::RefuseInput(const QString& strMessage)
{
    AppMessageBox(this, strMessage);
    m_editSerialNumber->setFocus();
    m_editSerialNumber->selectAll();
    return false;
}
