/*
 * Sets up the single offscreen QApplication the GUI tests run under and supplies helpers that act
 * on windows the code under test opens. WhenFound polls the event loop on a short timer until a
 * finder returns a window or the time limit passes, then calls its action once. WhenModal,
 * WhenPopup and AnswerNextMessageBox are finders built on it. Each must be called before the code
 * that opens the window, because the action runs from inside that window's own modal loop.
 */
#include "GuiFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "ui/TemplateDialog.h"

namespace {

class CQtEnvironment : public testing::Environment {
public:
    // Offscreen is used only when QT_QPA_PLATFORM is empty, so a platform set in the environment
    // is kept.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_pApp = std::make_unique<QApplication>(m_nArgc, m_argv);
    }
    void TearDown() override { m_pApp.reset(); }

private:
    // QApplication keeps references to argc and argv, so they live in members that outlast it.
    int m_nArgc = 1;
    char m_szName[16] = "tests_ui_gui";
    char* m_argv[2] = {m_szName, nullptr};
    std::unique_ptr<QApplication> m_pApp;
};

// gtest takes ownership of the environment and runs its SetUp before the first test.
testing::Environment* const g_pQtEnvironment =
    testing::AddGlobalTestEnvironment(new CQtEnvironment);

constexpr int POLL_MS = 5;

}  // namespace

DialogAction PressButton(int nId)
{
    // The id must name a QPushButton in the dialog.
    return [nId](CTemplateDialog& dlg) { QTest::mouseClick(dlg.DlgItem<QPushButton>(nId), Qt::LeftButton); };
}

DialogAction PressKey(Qt::Key key)
{
    return [key](CTemplateDialog& dlg) { QTest::keyClick(dlg.focusWidget(), key); };
}

DialogAction CloseBox()
{
    return [](CTemplateDialog& dlg) { dlg.close(); };
}

namespace {

// Polls the event loop for the window fnFind names, then hands it to fnAct once.
void WhenFound(std::function<QWidget*()> fnFind, std::function<void(QWidget*)> fnAct,
               int nGiveUpMs = GIVE_UP_MS)
{
    // The timer is parented to qApp, and the elapsed timer is shared. The lambda holds copies of
    // both, so they stay valid between polls.
    auto* pTimer = new QTimer(qApp);
    auto pElapsed = std::make_shared<QElapsedTimer>();
    pElapsed->start();
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [=] {
        QWidget* pFound = fnFind();
        // Keeps polling until a window turns up or nGiveUpMs has passed since the call.
        if (!pFound && pElapsed->elapsed() < nGiveUpMs)
            return;
        // The timer is stopped before fnAct runs, because fnAct may enter a nested modal loop that
        // would otherwise fire this timer again. deleteLater is used because the timer is inside
        // its own slot here.
        pTimer->stop();
        pTimer->deleteLater();
        if (pFound)
            fnAct(pFound);
        else
            ADD_FAILURE() << "the expected window did not open";
    });
    pTimer->start(POLL_MS);
}

}  // namespace

void WhenModal(std::function<void(QWidget*)> fnAct, QWidget* pCurrent, int nGiveUpMs)
{
    WhenFound(
        [pCurrent]() -> QWidget* {
            QWidget* pModal = QApplication::activeModalWidget();
            // pCurrent is skipped so a dialog that is already modal is not mistaken for the one it
            // opens. The widget must also be visible, so one still being set up is not picked.
            return pModal && pModal != pCurrent && pModal->isVisible() ? pModal : nullptr;
        },
        std::move(fnAct), nGiveUpMs);
}

void WhenPopup(std::function<void(QMenu*)> fnAct)
{
    WhenFound([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
              [fnAct](QWidget* pPopup) { fnAct(static_cast<QMenu*>(pPopup)); });
}

void FailAndClose(QWidget* pUnexpected)
{
    ADD_FAILURE() << "unexpected modal window " << pUnexpected->metaObject()->className() << " \""
                  << pUnexpected->windowTitle().toStdString() << "\"";
    // Closing ends the unexpected window's modal loop, so the test goes on instead of hanging.
    pUnexpected->close();
}

void AnswerNextMessageBox(CSeenMessageBox* pSeen, QWidget* pCurrent)
{
    WhenModalOf<QMessageBox>(
        [pSeen](QMessageBox* pBox) {
            pSeen->bSeen = true;
            pSeen->strText = pBox->text();
            pSeen->strCaption = pBox->windowTitle();
            // Presses OK, so the box must have an OK button; a box without one would crash here.
            pBox->button(QMessageBox::Ok)->click();
        },
        pCurrent);
}

void PrintTo(const QString& str, std::ostream* pOut)
{
    *pOut << '"' << str.toStdString() << '"';
}
