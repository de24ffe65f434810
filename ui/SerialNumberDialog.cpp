#include "ui/SerialNumberDialog.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <climits>

#include "ui/MessageBox.h"
#include "ui/Resource.h"

namespace {

constexpr long MIN_SERIAL_NUMBER = 1;
constexpr long MAX_SERIAL_NUMBER = 99999999;

// A decimal integer with optional sign and surrounding blanks. One too long for 64 bits is
// still an integer, saturated, so that the range check refuses it rather than the parse.
bool ParseInteger(const QString& strText, qlonglong* pnValue)
{
    static const QRegularExpression reInteger(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!reInteger.match(strText).hasMatch())
        return false;
    bool bFits = false;
    *pnValue = strText.trimmed().toLongLong(&bFits);
    if (!bFits)
        *pnValue = strText.contains(QLatin1Char('-')) ? LLONG_MIN : LLONG_MAX;
    return true;
}

}  // namespace

const CDialogSpec& CSerialNumberDialog::Template()
{
    static const CDialogSpec spec = {
        IDD_SERIAL_NUMBER, "Confirm Serial Number", 187, 91,
        {
            {IDC_STATIC, EControlKind::Label, CS_NONE,
             "Please confirm the serial number of your Vivora product from the rear panel "
             "lable near the power switch ",
             14, 12, 158, 29},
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
    qlonglong nValue = 0;
    if (!ParseInteger(m_editSerialNumber->text(), &nValue))
        return RefuseInput(QStringLiteral("Please enter an integer."));
    if (nValue < MIN_SERIAL_NUMBER || nValue > MAX_SERIAL_NUMBER) {
        return RefuseInput(QStringLiteral("Please enter an integer between %1 and %2.")
                               .arg(MIN_SERIAL_NUMBER)
                               .arg(MAX_SERIAL_NUMBER));
    }
    m_nSerialNumber = static_cast<long>(nValue);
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
