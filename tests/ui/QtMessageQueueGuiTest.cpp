// The user-interface thread's queue on Qt's event queue: order across threads and modal
// loops, and payloads freed when a message is refused or never delivered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <thread>
#include <vector>

#include "GuiFixture.h"
#include "StatusTextCounter.h"
#include "installation/ThreadMessages.h"
#include "ui/QtMessageQueue.h"

namespace {

// Records one message as the dispatcher saw it, together with whether the modal dialog was active
// at that moment. operator== and PrintTo let EXPECT_EQ compare whole vectors of deliveries and
// print them on failure.
struct CDelivery {
    HWND hwnd;
    UINT nMessage;
    WPARAM wParam;
    bool bInsideModal;
    bool operator==(const CDelivery& other) const
    {
        return hwnd == other.hwnd && nMessage == other.nMessage && wParam == other.wParam &&
               bInsideModal == other.bInsideModal;
    }
};

void PrintTo(const CDelivery& delivery, std::ostream* pOut)
{
    *pOut << "{" << delivery.hwnd << ", " << delivery.nMessage << ", " << delivery.wParam
          << (delivery.bInsideModal ? ", modal}" : ", not modal}");
}

// A worker posts thread messages and window messages, interleaved, while a modal dialog
// runs here: they arrive in the order posted, all inside the dialog's loop.
TEST(QtMessageQueue, DeliversInPostingOrderInsideAModalLoop)
{
    constexpr int MESSAGES = 200;
    // Thread messages use a registered message number, while window messages use PBM_SETPOS sent
    // to a handle made for this thread. Mixing the two kinds tests the ordering between them.
    const UINT nStep = RegisterWindowMessage("test: step");
    const HWND hwnd = CreateWindowHandle(GetCurrentThreadId());
    QDialog modal;
    std::vector<CDelivery> vecDelivered;
    // The dispatcher runs on this thread and returns TRUE to mark each message handled. It ends
    // the modal dialog at the 200th delivery, so exec returns only after all messages have
    // arrived.
    CQtMessageQueue queue([&](const MSG& msg) {
        vecDelivered.push_back({msg.hwnd, msg.message, msg.wParam, QApplication::activeModalWidget() == &modal});
        if (vecDelivered.size() == MESSAGES)
            modal.done(QDialog::Accepted);
        return TRUE;
    });
    std::thread worker;
    // The worker is started from inside the modal loop, so every message is posted while that loop
    // is running.
    WhenModal([&](QWidget*) {
        worker = std::thread([&queue, nStep, hwnd] {
            for (int n = 0; n < MESSAGES; ++n) {
                // Every third message (n = 2, 5, 8, ...) goes to the window, and the rest go to
                // the thread queue, which gives them a null hwnd in the expected list.
                if (n % 3 == 2)
                    PostMessage(hwnd, PBM_SETPOS, WPARAM(n), 0);
                else
                    PostThreadMessage(queue.m_dwThreadId, nStep, WPARAM(n), 0);
            }
        });
    });
    modal.exec();
    worker.join();
    DestroyWindowHandle(hwnd);
    std::vector<CDelivery> vecExpected;
    for (int n = 0; n < MESSAGES; ++n) {
        if (n % 3 == 2)
            vecExpected.push_back({hwnd, PBM_SETPOS, WPARAM(n), true});
        else
            vecExpected.push_back({nullptr, nStep, WPARAM(n), true});
    }
    EXPECT_EQ(vecDelivered, vecExpected);
}

// No event loop runs while the queue exists, so the three status texts stay pending. Destroying
// the queue must delete all three, and a new queue must then receive none of them when events are
// processed.
TEST(QtMessageQueue, FreesTheStatusTextsItNeverDelivered)
{
    RegisterInstallerMessages();
    std::atomic<int> nDeleted{0};
    {
        CQtMessageQueue queue([](const MSG&) {
            ADD_FAILURE() << "nothing is delivered without an event loop";
            return TRUE;
        });
        for (int n = 0; n < 3; ++n) {
            auto* pStatus = new CCountedStatus("pending", &nDeleted);
            PostThreadMessage(queue.m_dwThreadId, UM_UPDATE_DATA_MSG, reinterpret_cast<WPARAM>(pStatus), 0);
        }
        EXPECT_EQ(nDeleted, 0);
    }
    EXPECT_EQ(nDeleted, 3);
    // Gone with the queue: nothing is left to reach a later one.
    CQtMessageQueue later([](const MSG&) {
        ADD_FAILURE() << "a message of the old queue came through";
        return TRUE;
    });
    QCoreApplication::processEvents();
}

// The dispatcher returns FALSE to refuse the message. The queue must still delete the payload
// itself, after offering it exactly once.
TEST(QtMessageQueue, FreesAStatusTextThatTheDispatcherRefuses)
{
    RegisterInstallerMessages();
    std::atomic<int> nDeleted{0};
    int nOffered = 0;
    CQtMessageQueue queue([&nOffered](const MSG&) {
        ++nOffered;
        return FALSE;
    });
    auto* pStatus = new CCountedStatus("refused", &nDeleted);
    PostThreadMessage(queue.m_dwThreadId, UM_UPDATE_DATA_MSG, reinterpret_cast<WPARAM>(pStatus), 0);
    EXPECT_TRUE(QTest::qWaitFor([&nOffered] { return nOffered == 1; }, 5000));
    EXPECT_EQ(nDeleted, 1);
}

}  // namespace
