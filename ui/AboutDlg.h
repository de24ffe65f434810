#pragma once
// The about box: icon 128, the version line and a line about the program.
#include "ui/TemplateDialog.h"

class CAboutDlg : public CTemplateDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* pParent = nullptr);

    static const CDialogTemplate& Template();

protected:
    bool DoDataExchange(bool bSaveAndValidate) override;

private:
    QString m_strVersion;
};
