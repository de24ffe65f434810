#pragma once
// The licence agreement that must be accepted before each run: IDOK when the user presses
// "I Accept", IDCANCEL for anything else ("Cancel" is the default button).
#include "ui/TemplateDialog.h"

class QPlainTextEdit;

class CEulaDialog : public CTemplateDialog {
    Q_OBJECT

public:
    explicit CEulaDialog(QWidget* pParent = nullptr);

    static const CDialogTemplate& Template();
    static QString LicenceText();

protected:
    void OnInitDialog() override;

private:
    QPlainTextEdit* m_editLicence;
};
