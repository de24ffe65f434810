// The dialogs are built from their templates: every control with its id, kind, text,
// position and default flag, in a client area of the template's size.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <functional>
#include <memory>

#include "InstallerDlgFixture.h"
#include "ui/AboutDlg.h"
#include "ui/EulaDialog.h"
#include "ui/PassFailDialog.h"
#include "ui/ResourceIcons.h"
#include "ui/SerialNumberDialog.h"

namespace {

enum EKind { EDIT_MULTI, EDIT_LINE, BUTTON, DEF_BUTTON, LABEL, ICON, PROGRESS };

struct CExpectedControl {
    // An id-less control is found by its rectangle and kind instead.
    int nId;  // -1: no id
    EKind kind;
    const char* pszText;
    // Position and size are given in dialog units. They are converted through the dialog's own
    // Units before being compared.
    int x, y, cx, cy;
    // Zero means the icon image is not checked. Otherwise it is the resource number of the icon
    // the label must show.
    int nIcon = 0;
};

struct CExpectedDialog {
    const char* pszName;
    // Creates a new dialog for each test run. The test owns the result and deletes it.
    std::function<CTemplateDialog*()> fnCreate;
    int nTemplateId;
    const char* pszCaption;
    int cx, cy;
    std::vector<CExpectedControl> controls;
};

// Lets gtest name a failing parameter by its dialog name instead of dumping the struct's bytes.
void PrintTo(const CExpectedDialog& dialog, std::ostream* pOut)
{
    *pOut << dialog.pszName;
}

// The devices, clock and platform are static, so they outlive every main dialog built from this
// table, whichever test runs first.
CInstallerDlg* NewMainDialog()
{
    static CNoSerialDevices devices;
    static CVirtualClock clock;
    static CPlatform platform(devices, clock);
    return new CInstallerDlg(platform);
}

const std::vector<CExpectedDialog>& ExpectedDialogs()
{
    // Built once on first use and kept for the whole program, because ValuesIn copies the
    // parameters out of this table.
    static const std::vector<CExpectedDialog> dialogs = {
        {"main", NewMainDialog, 102, "", 399, 218,
         {{1013, EDIT_MULTI, nullptr, 12, 7, 380, 153},
          {1014, BUTTON, "Install Upgrade Now", 122, 166, 100, 14},
          {1015, BUTTON, "Abort", 239, 166, 56, 14},
          {1005, PROGRESS, nullptr, 36, 185, 320, 14},
          {1012, LABEL, nullptr, 34, 203, 323, 8}}},
        {"licence", [] { return new CEulaDialog(); }, 130, "End User License Agreement", 247, 169,
         {{1004, EDIT_MULTI, nullptr, 7, 7, 233, 139},
          {1, BUTTON, "I Accept", 62, 148, 50, 14},
          {2, DEF_BUTTON, "Cancel", 134, 148, 50, 14}}},
        {"results", [] { return new CPassFailDialog(QString(), 0, nullptr); }, 131,
         "Firmware Install Results", 247, 89,
         {{1, DEF_BUTTON, "OK", 62, 68, 50, 14},
          {1007, BUTTON, "Retry", 134, 68, 50, 14},
          {1008, EDIT_MULTI, nullptr, 7, 32, 233, 32},
          {1009, LABEL, nullptr, 62, 15, 167, 8},
          {1010, ICON, nullptr, 38, 11, 20, 20, 132},
          {1011, ICON, nullptr, 38, 11, 20, 20, 133}}},
        {"about", [] { return new CAboutDlg(); }, 100, "About Installer", 235, 55,
         {{-1, ICON, nullptr, 11, 17, 0, 0, 128},
          {1000, LABEL, nullptr, 40, 10, 119, 8},
          {-1, LABEL, nullptr, 40, 25, 119, 8},
          {1, DEF_BUTTON, "OK", 178, 7, 50, 14}}},
        {"serial number", [] { return new CSerialNumberDialog(); }, 129, "Confirm Serial Number", 187,
         91,
         {{-1, LABEL,
           "Please confirm the serial number of your Vivora product from the rear panel lable "
           "near the power switch ",
           14, 12, 158, 29},
          {1003, EDIT_LINE, nullptr, 40, 41, 78, 14},
          {1, DEF_BUTTON, "OK", 24, 64, 50, 14},
          {2, BUTTON, "Cancel", 108, 64, 50, 14}}},
    };
    return dialogs;
}

QRect ExpectedRect(const CTemplateDialog& dlg, const CExpectedControl& control)
{
    // A control given as 0 by 0 units converts to an empty rectangle. It is expected at its
    // converted top-left with a size of ICON_SIZE square, as for the about dialog's icon.
    QRect rect = dlg.Units().ToPixels(control.x, control.y, control.cx, control.cy);
    if (rect.isEmpty())
        rect.setSize(QSize(ICON_SIZE, ICON_SIZE));
    return rect;
}

bool IsKind(QWidget* pWidget, EKind kind)
{
    auto* pLabel = qobject_cast<QLabel*>(pWidget);
    auto* pButton = qobject_cast<QPushButton*>(pWidget);
    // Buttons are told apart by the default flag, and labels from icons by whether a pixmap is
    // set. A widget therefore matches exactly one of each pair.
    switch (kind) {
    case EDIT_MULTI: {
        auto* pEdit = qobject_cast<QPlainTextEdit*>(pWidget);
        return pEdit && pEdit->isReadOnly() &&
               pEdit->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    }
    case EDIT_LINE: return qobject_cast<QLineEdit*>(pWidget) != nullptr;
    case BUTTON: return pButton && !pButton->isDefault();
    case DEF_BUTTON: return pButton && pButton->isDefault();
    case LABEL: return pLabel && pLabel->pixmap().isNull();
    case ICON: return pLabel && !pLabel->pixmap().isNull();
    case PROGRESS: return qobject_cast<QProgressBar*>(pWidget) != nullptr;
    }
    // Reached only for a value outside EKind.
    return false;
}

QString TextOf(QWidget* pWidget)
{
    if (auto* pButton = qobject_cast<QPushButton*>(pWidget))
        return pButton->text();
    if (auto* pLabel = qobject_cast<QLabel*>(pWidget))
        return pLabel->text();
    // Edits and other widgets give an empty string. The table leaves their text null, so it is
    // never compared.
    return QString();
}

// The control by its id; one without an id by its place and kind.
QWidget* FindControl(const CTemplateDialog& dlg, const CExpectedControl& control)
{
    if (control.nId != -1)
        return dlg.GetDlgItem(control.nId);
    const QRect rect = ExpectedRect(dlg, control);
    // Only direct children are searched, and both rectangle and kind must match. This separates
    // the about dialog's id-less icon from its id-less label.
    for (QWidget* pChild : dlg.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (pChild->geometry() == rect && IsKind(pChild, control.kind))
            return pChild;
    }
    return nullptr;
}

bool ShowsIcon(QWidget* pWidget, int nIcon)
{
    // The widget must be a QLabel. The icon is loaded at the label's own pixmap size, so the two
    // images compare pixel for pixel.
    const QPixmap pixmap = qobject_cast<QLabel*>(pWidget)->pixmap();
    return pixmap.toImage() == LoadIconPixmap(nIcon, pixmap.size()).toImage();
}

class DialogTable : public testing::TestWithParam<CExpectedDialog> {};

TEST_P(DialogTable, BuildsEveryControlWhereTheTemplatePutsIt)
{
    const CExpectedDialog& expected = GetParam();
    std::unique_ptr<CTemplateDialog> pDlg(expected.fnCreate());
    EXPECT_EQ(pDlg->Spec().nId, expected.nTemplateId);
    EXPECT_EQ(pDlg->windowTitle(), QString::fromUtf8(expected.pszCaption));
    // The client size is the template's size in dialog units, converted with the same units as the
    // controls.
    EXPECT_EQ(pDlg->size(), QSize(pDlg->Units().ToPixelsX(expected.cx),
                                  pDlg->Units().ToPixelsY(expected.cy)));
    // The child count must equal the table's length, so any extra widget fails the dialog even
    // when every listed control is present.
    EXPECT_EQ(pDlg->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(),
              qsizetype(expected.controls.size()));
    for (const CExpectedControl& control : expected.controls) {
        SCOPED_TRACE(testing::Message() << "control " << control.nId << " at " << control.x
                                        << "," << control.y);
        QWidget* pWidget = FindControl(*pDlg, control);
        // A missing control stops this dialog's checks, because the checks after it would
        // dereference null.
        ASSERT_NE(pWidget, nullptr);
        EXPECT_EQ(pWidget->geometry(), ExpectedRect(*pDlg, control));
        EXPECT_TRUE(IsKind(pWidget, control.kind));
        if (control.nIcon) {
            EXPECT_TRUE(ShowsIcon(pWidget, control.nIcon));
        }
        if (control.pszText) {
            EXPECT_EQ(TextOf(pWidget), QString::fromUtf8(control.pszText));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTable, testing::ValuesIn(ExpectedDialogs()),
                         [](const testing::TestParamInfo<CExpectedDialog>& param) {
                             std::string strName = param.param.pszName;
                             // gtest parameter names allow only letters, digits and underscores,
                             // so "serial number" becomes "serial_number".
                             for (char& c : strName)
                                 c = c == ' ' ? '_' : c;
                             return strName;
                         });

TEST(DialogUnits, FollowTheFontSoTheLayoutGrowsWithIt)
{
    QFont small = DialogFont();
    QFont large = DialogFont();
    large.setPointSize(16);
    const CDialogUnits unitsSmall(small);
    const CDialogUnits unitsLarge(large);
    EXPECT_GT(unitsSmall.m_nBaseX, 0);
    // A 16-point font must give over half as many pixels again. For example, if the default gives
    // 150 pixels for 100 units, the large font must give more than 225.
    EXPECT_GT(unitsLarge.ToPixelsX(100), unitsSmall.ToPixelsX(100) * 3 / 2);
    EXPECT_GT(unitsLarge.ToPixelsY(100), unitsSmall.ToPixelsY(100) * 3 / 2);
    // Four horizontal units make one average character, eight vertical units one line.
    EXPECT_EQ(unitsSmall.ToPixelsX(4), unitsSmall.m_nBaseX);
    EXPECT_EQ(unitsSmall.ToPixelsY(8), QFontMetrics(small).height());
}

}  // namespace
