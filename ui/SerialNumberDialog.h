#pragma once
// The serial-number confirmation a run asks for when the unit holds no valid number.
// m_nSerialNumber goes to and from the edit as a decimal long; OK takes only 1..99999999.
#include "ui/TemplateDialog.h"

class QLineEdit;

class CSerialNumberDialog : public CTemplateDialog {
    Q_OBJECT

public:
    explicit CSerialNumberDialog(QWidget* pParent = nullptr);

    static const CDialogTemplate& Template();

    long m_nSerialNumber = 0;

protected:
    bool DoDataExchange(bool bSaveAndValidate) override;

private:
    bool RefuseInput(const QString& strMessage);

    QLineEdit* m_editSerialNumber;
};
