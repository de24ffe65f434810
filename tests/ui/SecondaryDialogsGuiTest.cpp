// The licence, results, about and serial-number dialogs, driven as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "GuiFixture.h"
#include "ui/AboutDlg.h"
#include "ui/EulaDialog.h"
#include "ui/PassFailDialog.h"
#include "ui/Resource.h"
#include "ui/SerialNumberDialog.h"
#include "ui/SerialNumberPromptDialog.h"

namespace {

// ASSERT inside a void helper only returns from the helper, so the caller carries on even when the
// window never appears.
void ShowAndWait(QWidget& dlg)
{
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
}

// How the user leaves a dialog, and what it then returns.
struct CEnding {
    const char* pszName;
    DialogAction fnAct;
    int nResult;
};

// For each ending, a fresh dialog is created, shown and acted on, because every ending closes its
// dialog. Each dialog must then be hidden with the expected result. N is deduced from the array
// passed in.
template <size_t N>
void ExpectEndings(const std::function<std::unique_ptr<CTemplateDialog>()>& fnCreate,
                   const CEnding (&endings)[N])
{
    for (const CEnding& ending : endings) {
        SCOPED_TRACE(ending.pszName);
        std::unique_ptr<CTemplateDialog> pDlg = fnCreate();
        ShowAndWait(*pDlg);
        ending.fnAct(*pDlg);
        EXPECT_FALSE(pDlg->isVisible());
        EXPECT_EQ(pDlg->result(), ending.nResult);
    }
}

// Only "I Accept" returns IDOK. Both Enter keys refuse, just as Cancel, Escape and the close box
// do.
const CEnding ENDINGS_LICENCE[] = {
    {"I Accept", PressButton(IDOK), IDOK},
    {"Cancel", PressButton(IDCANCEL), IDCANCEL},
    {"Enter", PressKey(Qt::Key_Return), IDCANCEL},
    {"keypad Enter", PressKey(Qt::Key_Enter), IDCANCEL},
    {"Escape", PressKey(Qt::Key_Escape), IDCANCEL},
    {"close box", CloseBox(), IDCANCEL},
};

TEST(LicenceDialog, OnlyIAcceptAcceptsAndEnterRefuses)
{
    ExpectEndings([] { return std::make_unique<CEulaDialog>(); }, ENDINGS_LICENCE);
}

TEST(LicenceDialog, ShowsTheLicenceReadOnlyWithTheFocusOnIt)
{
    CEulaDialog dlg;
    ShowAndWait(dlg);
    // So Enter at start comes from the licence text, not from a button.
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(IDC_LICENCE));
    auto* pEdit = dlg.DlgItem<QPlainTextEdit>(IDC_LICENCE);
    EXPECT_EQ(pEdit->toPlainText(), CEulaDialog::LicenceText());
    EXPECT_TRUE(pEdit->toPlainText().contains(QStringLiteral("Ziduruzer T2v")));
    // Typing into the licence leaves its text unchanged, which shows that it is read-only.
    QTest::keyClicks(pEdit, QStringLiteral("xyz"));
    EXPECT_EQ(pEdit->toPlainText(), CEulaDialog::LicenceText());
}

struct CResultsCase {
    const char* pszName;
    const char* pszText;
    int nResult;
    bool bPassIcon;
    const char* pszHeadline;
};

// The icon and headline follow the result value, not the text. "Installation aborted by user" with
// result 1 still counts as a success.
const CResultsCase RESULTS_CASES[] = {
    {"completed", "Ziduruzer T2v code update complete.", 1, true,
     "Firmware install completed successfully!"},
    {"failed", "***Warning No Ziduruzer T2v found", 0, false,
     "Firmware install failed! Please try again."},
    {"aborted but completed", "Installation aborted by user", 1, true,
     "Firmware install completed successfully!"},
    {"aborted", "Installation aborted by user", 0, false,
     "Firmware install failed! Please try again."},
};

TEST(ResultsDialog, ShowsOneIconTheHeadlineAndTheTextAndRetryOnlyAfterFailure)
{
    for (const CResultsCase& test : RESULTS_CASES) {
        SCOPED_TRACE(test.pszName);
        CPassFailDialog dlg(QString::fromUtf8(test.pszText), test.nResult, nullptr);
        ShowAndWait(dlg);
        QWidget* pShown = dlg.GetDlgItem(test.bPassIcon ? IDC_PASS_ICON : IDC_FAIL_ICON);
        QWidget* pHidden = dlg.GetDlgItem(test.bPassIcon ? IDC_FAIL_ICON : IDC_PASS_ICON);
        EXPECT_TRUE(pShown->isVisible());
        EXPECT_FALSE(pHidden->isVisible());
        EXPECT_FALSE(pHidden->isEnabled());
        EXPECT_EQ(dlg.DlgItem<QLabel>(IDC_HEADLINE)->text(), QString::fromUtf8(test.pszHeadline));
        EXPECT_EQ(dlg.DlgItem<QPlainTextEdit>(IDC_RESULT_TEXT)->toPlainText(),
                  QString::fromUtf8(test.pszText));
        // Retry is enabled exactly when the result is 0.
        EXPECT_EQ(dlg.GetDlgItem(IDC_RETRY)->isEnabled(), test.nResult == 0);
    }
}

// Retry returns IDRETRY_RESULT, Enter acts as OK, and Escape and the close box return IDCANCEL.
const CEnding ENDINGS_RESULTS[] = {
    {"OK", PressButton(IDOK), IDOK},
    {"Retry", PressButton(IDC_RETRY), IDRETRY_RESULT},
    {"Enter", PressKey(Qt::Key_Return), IDOK},
    {"Escape", PressKey(Qt::Key_Escape), IDCANCEL},
    {"close box", CloseBox(), IDCANCEL},
};

TEST(ResultsDialog, RetryReturnsFourAndTheOtherWaysOutDoNot)
{
    ExpectEndings(
        [] { return std::make_unique<CPassFailDialog>(QStringLiteral("failed"), 0, nullptr); },
        ENDINGS_RESULTS);
}

TEST(AboutBox, ReadsTheProductAndRelease)
{
    CAboutDlg dlg;
    ShowAndWait(dlg);
    EXPECT_EQ(dlg.DlgItem<QLabel>(IDC_VERSION)->text(),
              QStringLiteral("Ziduruzer T2v Installer Version 3.09"));
    PressButton(IDOK)(dlg);
    EXPECT_FALSE(dlg.isVisible());
}

struct CSerialCase {
    const char* pszInput;
    const char* pszRefusal;  // null: accepted
    long nAccepted;
};

const char* const NOT_AN_INTEGER = "Please enter an integer.";
const char* const OUT_OF_RANGE = "Please enter an integer between 1 and 99999999.";

// Accepted values run from 1 to 99999999 inclusive, and surrounding spaces and leading zeros are
// allowed (" 00012345 " becomes 12345). Zero, negative numbers, 100000000 and overflowing digits
// get the range message. Empty input, letters, trailing characters and an inner space get the
// integer message.
const CSerialCase SERIAL_CASES[] = {
    {"99999999", nullptr, 99999999},
    {"1", nullptr, 1},
    {" 00012345 ", nullptr, 12345},
    {"0", OUT_OF_RANGE, 0},
    {"100000000", OUT_OF_RANGE, 0},
    {"-7", OUT_OF_RANGE, 0},
    {"99999999999999999999999", OUT_OF_RANGE, 0},
    {"", NOT_AN_INTEGER, 0},
    {"abc", NOT_AN_INTEGER, 0},
    {"123x", NOT_AN_INTEGER, 0},
    {"1 2", NOT_AN_INTEGER, 0},
};

TEST(SerialNumberDialog, StartsAtZero)
{
    CSerialNumberDialog dlg;
    ShowAndWait(dlg);
    EXPECT_EQ(dlg.DlgItem<QLineEdit>(IDC_SERIAL_NUMBER)->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(IDC_SERIAL_NUMBER));
}

TEST(SerialNumberDialog, TakesOnlyIntegersFromOneTo99999999)
{
    for (const CSerialCase& test : SERIAL_CASES) {
        SCOPED_TRACE(testing::Message() << "input '" << test.pszInput << "'");
        CSerialNumberDialog dlg;
        ShowAndWait(dlg);
        auto* pEdit = dlg.DlgItem<QLineEdit>(IDC_SERIAL_NUMBER);
        pEdit->setText(QString::fromUtf8(test.pszInput));
        CSeenMessageBox seen;
        // The message box handler is armed only for refused input, because accepted input closes
        // the dialog without showing one.
        if (test.pszRefusal)
            AnswerNextMessageBox(&seen, &dlg);
        PressButton(IDOK)(dlg);
        if (!test.pszRefusal) {
            EXPECT_FALSE(dlg.isVisible());
            EXPECT_EQ(dlg.result(), IDOK);
            EXPECT_EQ(dlg.m_nSerialNumber, test.nAccepted);
            continue;
        }
        EXPECT_TRUE(seen.bSeen);
        EXPECT_EQ(seen.strText, QString::fromUtf8(test.pszRefusal));
        EXPECT_EQ(seen.strCaption, QCoreApplication::applicationName());
        // After a refusal the dialog stays open, with the focus back in the edit and its whole
        // text selected so that typing replaces it.
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.focusWidget(), pEdit);
        EXPECT_EQ(pEdit->selectedText(), pEdit->text());
        // Cancelling closes this dialog, so the next case starts with a fresh one.
        PressButton(IDCANCEL)(dlg);
        EXPECT_EQ(dlg.result(), IDCANCEL);
    }
}

// The worker asks; the dialog opens on this (the user-interface) thread while it waits.
TEST(SerialNumberPrompt, AsksOnTheUserInterfaceThreadWhileTheWorkerWaits)
{
    struct CAnswer {
        const char* pszTyped;
        int nButton;
        bool bExpected;
        long nExpected;
    };
    // OK hands back true and the typed value. Cancel returns false and leaves nSerialNumber at its
    // starting value of -1.
    const CAnswer answers[] = {{"12345678", IDOK, true, 12345678}, {"5", IDCANCEL, false, -1}};
    for (const CAnswer& answer : answers) {
        SCOPED_TRACE(answer.pszTyped);
        WhenModalOf<CSerialNumberDialog>([&answer](CSerialNumberDialog* pDlg) {
            EXPECT_EQ(pDlg->parentWidget(), nullptr);
            pDlg->DlgItem<QLineEdit>(IDC_SERIAL_NUMBER)->setText(answer.pszTyped);
            PressButton(answer.nButton)(*pDlg);
        });
        std::atomic<bool> bDone{false};
        // Plain variables are enough here because they are read only after join.
        bool bAnswered = false;
        long nSerialNumber = -1;
        std::thread worker([&] {
            CDialogSerialNumberPrompt prompt;
            bAnswered = prompt.AskSerialNumber(&nSerialNumber);
            bDone = true;
        });
        // qWaitFor keeps this thread's event loop running while it waits, which is what lets the
        // dialog open here. join comes before the ASSERT so that a failed wait never leaves a
        // joinable std::thread to be destroyed.
        const bool bFinished = QTest::qWaitFor([&] { return bDone.load(); }, 10000);
        worker.join();
        ASSERT_TRUE(bFinished);
        EXPECT_EQ(bAnswered, answer.bExpected);
        EXPECT_EQ(nSerialNumber, answer.nExpected);
    }
}

}  // namespace
