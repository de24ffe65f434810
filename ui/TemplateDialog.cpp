/*
 * Builds a fixed-size QDialog from a CDialogTemplate. Each control is converted from dialog units
 * to pixels and created as a Qt widget according to its kind. Unless its id is IDC_STATIC, the
 * widget is filed by id for GetDlgItem. Button clicks, Enter, Escape (through reject) and the
 * close box all go through OnCommand, so subclasses change the outcome by overriding OnCommand,
 * OnOK, OnCancel or OnClose. OnInitDialog runs once, at the first show and before the initial
 * focus is set. OnOK validates through UpdateData(true) before it ends the dialog with IDOK.
 */
#include "ui/TemplateDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "ui/Resource.h"
#include "ui/ResourceIcons.h"

namespace {

QString TextOf(const CControlTemplate& control)
{
    // A null text gives an empty string, as the serial-number edit's template has.
    return control.pszText ? QString::fromUtf8(control.pszText) : QString();
}

QWidget* MakeEdit(const CControlTemplate& control, QWidget* pParent)
{
    const bool bReadOnly = (control.nStyle & CS_READONLY) != 0;
    // CS_MULTILINE picks a QPlainTextEdit, and CS_VSCROLL applies only to that kind.
    if (!(control.nStyle & CS_MULTILINE)) {
        auto* pEdit = new QLineEdit(TextOf(control), pParent);
        pEdit->setReadOnly(bReadOnly);
        return pEdit;
    }
    auto* pEdit = new QPlainTextEdit(TextOf(control), pParent);
    pEdit->setReadOnly(bReadOnly);
    pEdit->setVerticalScrollBarPolicy((control.nStyle & CS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAlwaysOff);
    return pEdit;
}

QWidget* MakePushButton(const CControlTemplate& control, QWidget* pParent)
{
    auto* pButton = new QPushButton(TextOf(control), pParent);
    // Enter is routed by the dialog itself, so a button takes it only when it is the default.
    pButton->setAutoDefault(false);
    pButton->setDefault((control.nStyle & CS_DEFAULT) != 0);
    return pButton;
}

QWidget* MakeLabel(const CControlTemplate& control, QWidget* pParent)
{
    auto* pLabel = new QLabel(TextOf(control), pParent);
    pLabel->setWordWrap(true);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return pLabel;
}

QWidget* MakeIcon(const CControlTemplate& control, const QSize& size, QWidget* pParent)
{
    auto* pLabel = new QLabel(pParent);
    // The icon is square and sized by the shorter side: a 20 by 30 pixel rectangle gives a 20 by
    // 20 pixmap, centred in the label.
    const int nSide = qMin(size.width(), size.height());
    pLabel->setPixmap(LoadIconPixmap(control.nIcon, QSize(nSide, nSide)));
    pLabel->setAlignment(Qt::AlignCenter);
    return pLabel;
}

QWidget* MakeProgressBar(QWidget* pParent)
{
    auto* pProgress = new QProgressBar(pParent);
    pProgress->setRange(0, 100);
    pProgress->setValue(0);
    pProgress->setTextVisible(false);
    return pProgress;
}

bool IsEnterKey(const QKeyEvent* pEvent)
{
    // The keypad's Enter key carries KeypadModifier, so it counts as plain; Shift+Enter and
    // Ctrl+Enter do not.
    const bool bPlain = pEvent->modifiers() == Qt::NoModifier ||
                        pEvent->modifiers() == Qt::KeypadModifier;
    return bPlain && (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter);
}

}  // namespace

CTemplateDialog::CTemplateDialog(const CDialogTemplate& layout, QWidget* pParent)
    : QDialog(pParent), m_layout(layout), m_units(DialogFont())
{
    setFont(DialogFont());
    setWindowTitle(QString::fromUtf8(layout.pszCaption));
    setFixedSize(m_units.ToPixelsX(layout.cx), m_units.ToPixelsY(layout.cy));
    // IDC_STATIC controls are created and positioned but never filed, so GetDlgItem returns null
    // for them; if an id repeats, the map keeps the last widget.
    for (const CControlTemplate& control : layout.controls) {
        QWidget* pWidget = CreateControl(control);
        if (control.nId != IDC_STATIC)
            m_mapItems[control.nId] = pWidget;
    }
}

QWidget* CTemplateDialog::CreateControl(const CControlTemplate& control)
{
    QRect rect = m_units.ToPixels(control.x, control.y, control.cx, control.cy);
    // A zero-sized rectangle, as an icon's template may give, becomes an ICON_SIZE square at the
    // same top-left position.
    if (rect.isEmpty())
        rect.setSize(QSize(ICON_SIZE, ICON_SIZE));
    QWidget* pWidget = nullptr;
    switch (control.kind) {
    case EControlKind::Edit: pWidget = MakeEdit(control, this); break;
    case EControlKind::PushButton: pWidget = MakePushButton(control, this); break;
    case EControlKind::Label: pWidget = MakeLabel(control, this); break;
    case EControlKind::Icon: pWidget = MakeIcon(control, rect.size(), this); break;
    case EControlKind::ProgressBar: pWidget = MakeProgressBar(this); break;
    }
    pWidget->setGeometry(rect);
    if (auto* pButton = qobject_cast<QPushButton*>(pWidget)) {
        const int nId = control.nId;
        // The id is captured by value, so each button reports its own id, and a subclass's
        // OnCommand override sees it first.
        connect(pButton, &QPushButton::clicked, this, [this, nId] { OnCommand(nId); });
    }
    return pWidget;
}

int CTemplateDialog::DoModal()
{
    return exec();
}

QWidget* CTemplateDialog::GetDlgItem(int nId) const
{
    const auto it = m_mapItems.find(nId);
    return it == m_mapItems.end() ? nullptr : it->second;
}

void CTemplateDialog::OnCommand(int nId)
{
    if (nId == IDOK)
        OnOK();
    else if (nId == IDCANCEL)
        OnCancel();
}

void CTemplateDialog::OnInitDialog()
{
    UpdateData(false);
}

bool CTemplateDialog::DoDataExchange(bool)
{
    return true;
}

bool CTemplateDialog::UpdateData(bool bSaveAndValidate)
{
    return DoDataExchange(bSaveAndValidate);
}

void CTemplateDialog::DDX_Text(bool bSaveAndValidate, int nId, QString& strValue)
{
    auto* pLabel = DlgItem<QLabel>(nId);
    if (bSaveAndValidate)
        strValue = pLabel->text();
    else
        pLabel->setText(strValue);
}

void CTemplateDialog::OnOK()
{
    // A refused value leaves the dialog open with no result.
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CTemplateDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CTemplateDialog::OnClose()
{
    OnCommand(IDCANCEL);
}

void CTemplateDialog::EndDialog(int nResult)
{
    done(nResult);
}

void CTemplateDialog::reject()
{
    // Escape reaches QDialog::reject, which here goes through OnCommand, so overrides of OnCommand
    // and OnCancel both apply.
    OnCommand(IDCANCEL);
}

void CTemplateDialog::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // Qt sends a show event every time the dialog is shown. The flag limits initialisation to the
    // first one, so a dialog that is shown again keeps its edited values.
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    OnInitDialog();
    SetInitialFocus();
}

// The first control in template order that takes the Tab key, as a dialog does at start;
// an edit that gets it has its text selected.
void CTemplateDialog::SetInitialFocus()
{
    for (const CControlTemplate& control : m_layout.controls) {
        QWidget* pWidget = GetDlgItem(control.nId);
        // QLabel has no Tab focus by default, so labels and icons are skipped.
        if (!pWidget || !pWidget->isEnabled() || pWidget->isHidden() ||
            !(pWidget->focusPolicy() & Qt::TabFocus))
            continue;
        pWidget->setFocus(Qt::TabFocusReason);
        if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
            pEdit->selectAll();
        return;
    }
}

int CTemplateDialog::DefaultCommand() const
{
    for (const CControlTemplate& control : m_layout.controls) {
        // Only the first CS_DEFAULT control counts. If it is disabled, Enter does nothing (0);
        // IDOK applies only when the template marks no control as default.
        if (control.nStyle & CS_DEFAULT)
            return GetDlgItem(control.nId)->isEnabled() ? control.nId : 0;
    }
    return IDOK;
}

void CTemplateDialog::keyPressEvent(QKeyEvent* pEvent)
{
    if (!IsEnterKey(pEvent)) {
        QDialog::keyPressEvent(pEvent);
        return;
    }
    // A focused push button takes Enter as a click, which reaches OnCommand through the clicked
    // connection.
    if (auto* pButton = qobject_cast<QPushButton*>(focusWidget())) {
        pButton->click();
        return;
    }
    if (const int nId = DefaultCommand())
        OnCommand(nId);
}

void CTemplateDialog::closeEvent(QCloseEvent* pEvent)
{
    // Whether the window goes is OnClose's decision; it ends the dialog itself if so.
    pEvent->ignore();
    OnClose();
}
