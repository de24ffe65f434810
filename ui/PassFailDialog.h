#pragma once
// The results dialog that ends each run: pass or fail icon and headline, the run's last
// status text, and Retry (which ends the dialog with IDRETRY_RESULT) after a failed run.
#include "ui/TemplateDialog.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class CPassFailDialog : public CTemplateDialog {
    Q_OBJECT

public:
    CPassFailDialog(const QString& strText, int nResult, QWidget* pParent);

    static const CDialogTemplate& Template();

    void OnCommand(int nId) override;

protected:
    void OnInitDialog() override;

private:
    QString m_strText;
    int m_nResult;
    QLabel* m_iconFail;
    QLabel* m_iconPass;
    QLabel* m_staticHeadline;
    QPushButton* m_btnRetry;
    QPlainTextEdit* m_editText;
};
