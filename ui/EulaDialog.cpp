#include "ui/EulaDialog.h"

#include <QPlainTextEdit>

#include "ui/Resource.h"

const CDialogSpec& CEulaDialog::Template()
{
    static const CDialogSpec spec = {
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
    return QStringLiteral(
        "END USER LICENSE AGREEMENT\n"
        "Ziduruzer T2v firmware release 3.09 and its installer\n"
        "\n"
        "Read this agreement before you install. By pressing \"I Accept\" you agree to it; "
        "if you do not agree, press \"Cancel\" and nothing is installed.\n"
        "\n"
        "1. Licence. Vivora grants you a non-exclusive, non-transferable licence to use this "
        "installer to install the firmware it carries on a Vivora Ziduruzer T2v processor that "
        "you own or are entitled to maintain, and to use that firmware on that unit.\n"
        "\n"
        "2. Restrictions. You may not copy the firmware except as the installation requires, "
        "modify, reverse engineer or decompile it, install it on any other product, or "
        "distribute it separately from the installer.\n"
        "\n"
        "3. Ownership. The firmware and the installer remain the property of Vivora and its "
        "suppliers. This agreement grants no rights other than those stated in it.\n"
        "\n"
        "4. Your responsibility. Follow the instructions in the installer's window. Do not "
        "switch off the processor or the computer, or disconnect the cable, while the "
        "installation is in progress: an interrupted installation can leave the unit unable "
        "to start until the installation has been run again.\n"
        "\n"
        "5. No warranty. The installer and the firmware are provided \"as is\". To the extent "
        "the law allows, Vivora gives no warranty that they are free of errors or fit for a "
        "particular purpose, beyond the warranty of the unit itself.\n"
        "\n"
        "6. Limitation of liability. To the extent the law allows, Vivora is not liable for "
        "any indirect or consequential loss, or for loss of data or settings, arising from the "
        "use of the installer or the firmware. Nothing in this agreement limits rights that "
        "you have as a consumer under the law of your country.\n"
        "\n"
        "7. Termination. This licence ends if you break its terms; you must then stop using "
        "the installer.\n");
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
