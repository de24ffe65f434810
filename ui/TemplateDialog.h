#pragma once
// A modal dialog built from a CDialogTemplate, with the framework's dialog behaviour: controls
// reached by id, OnInitDialog at first show, data exchange with validation, and Enter,
// Escape and the close box turned into commands (Enter: the focused push button, else the
// default button, else IDOK; Escape: IDCANCEL; close box: OnClose, then IDCANCEL).
#include <QDialog>
#include <map>

#include "ui/DialogTemplate.h"
#include "ui/DialogUnits.h"

class CTemplateDialog : public QDialog {
    Q_OBJECT

public:
    CTemplateDialog(const CDialogTemplate& layout, QWidget* pParent);

    int DoModal();
    QWidget* GetDlgItem(int nId) const;
    template <class T>
    T* DlgItem(int nId) const
    {
        return qobject_cast<T*>(GetDlgItem(nId));
    }
    const CDialogTemplate& Spec() const { return m_layout; }
    const CDialogUnits& Units() const { return m_units; }

    // Runs a command as a button with that id would: the test and keyboard entry point.
    virtual void OnCommand(int nId);

protected:
    virtual void OnInitDialog();
    // Moves data between members and controls; false when a value was refused.
    virtual bool DoDataExchange(bool bSaveAndValidate);
    bool UpdateData(bool bSaveAndValidate = true);
    // Exchanges strValue with the text of label nId.
    void DDX_Text(bool bSaveAndValidate, int nId, QString& strValue);
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnClose();
    void EndDialog(int nResult);

    void showEvent(QShowEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

public:
    void reject() override;

private:
    QWidget* CreateControl(const CControlTemplate& control);
    void SetInitialFocus();
    int DefaultCommand() const;

    const CDialogTemplate& m_layout;
    CDialogUnits m_units;
    std::map<int, QWidget*> m_mapItems;
    bool m_bInitialised = false;
};
