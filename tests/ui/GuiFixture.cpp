#include "GuiFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace {

class CQtEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_pApp = std::make_unique<QApplication>(m_nArgc, m_argv);
    }
    void TearDown() override { m_pApp.reset(); }

private:
    int m_nArgc = 1;
    char m_szName[16] = "tests_ui_gui";
    char* m_argv[2] = {m_szName, nullptr};
    std::unique_ptr<QApplication> m_pApp;
};

testing::Environment* const g_pQtEnvironment =
    testing::AddGlobalTestEnvironment(new CQtEnvironment);

constexpr int POLL_MS = 5;
constexpr int GIVE_UP_MS = 5000;

}  // namespace

void WhenModal(std::function<void(QWidget*)> fnAct, QWidget* pCurrent)
{
    auto* pTimer = new QTimer(qApp);
    auto pElapsed = std::make_shared<QElapsedTimer>();
    pElapsed->start();
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [=] {
        QWidget* pModal = QApplication::activeModalWidget();
        const bool bFound = pModal && pModal != pCurrent && pModal->isVisible();
        if (!bFound && pElapsed->elapsed() < GIVE_UP_MS)
            return;
        pTimer->stop();
        pTimer->deleteLater();
        if (bFound)
            fnAct(pModal);
        else
            ADD_FAILURE() << "no modal window opened";
    });
    pTimer->start(POLL_MS);
}

void AnswerNextMessageBox(CSeenMessageBox* pSeen, QWidget* pCurrent)
{
    WhenModal(
        [pSeen](QWidget* pModal) {
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            if (!pBox) {
                ADD_FAILURE() << "a modal window that is no message box";
                pModal->close();
                return;
            }
            pSeen->bSeen = true;
            pSeen->strText = pBox->text();
            pSeen->strCaption = pBox->windowTitle();
            pBox->button(QMessageBox::Ok)->click();
        },
        pCurrent);
}
