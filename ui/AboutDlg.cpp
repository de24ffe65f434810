/*
 * Builds the about box from a static template and, at construction, takes the installer's version
 * text from ProductText; DoDataExchange binds that text to the IDC_VERSION label, so the label's
 * template text shows only until data first moves to the controls.
 */
#include "ui/AboutDlg.h"

#include "installation/TargetProduct.h"
#include "ui/Resource.h"

const CDialogTemplate& CAboutDlg::Template()
{
    static const CDialogTemplate spec = {
        IDD_ABOUTBOX, "About Installer", 235, 55,
        {
            {IDC_STATIC, EControlKind::Icon, CS_NONE, nullptr, 11, 17, 0, 0, IDR_MAINFRAME},
            {IDC_VERSION, EControlKind::Label, CS_NONE, "Installer Version 1.0", 40, 10, 119, 8},
            {IDC_STATIC, EControlKind::Label, CS_NONE, "Copyright (C) Vivora", 40, 25, 119, 8},
            {IDOK, EControlKind::PushButton, CS_DEFAULT, "OK", 178, 7, 50, 14},
        }};
    return spec;
}

CAboutDlg::CAboutDlg(QWidget* pParent)
    : CTemplateDialog(Template(), pParent), m_strVersion(QString::fromStdString(ProductText(PT_INSTALLER_VERSION)))
{
}

bool CAboutDlg::DoDataExchange(bool bSaveAndValidate)
{
    DDX_Text(bSaveAndValidate, IDC_VERSION, m_strVersion);
    return true;
}
