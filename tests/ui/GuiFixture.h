#pragma once
// What the GUI tests share: one QApplication for the test program (offscreen) and a way to
// act on the modal window that the code under test is about to open.
#include <QString>
#include <Qt>
#include <QWidget>
#include <functional>
#include <ostream>

class CTemplateDialog;
class QMenu;

// What a user does to a dialog: press the button with that id, or a key where the focus is.
typedef std::function<void(CTemplateDialog&)> DialogAction;
DialogAction PressButton(int nId);
DialogAction PressKey(Qt::Key key);
DialogAction CloseBox();

// How long a test waits for a window a dialog opens at once, and for the end of a whole run
// against the simulated unit (virtual time, but every byte of it is modelled).
constexpr int GIVE_UP_MS = 5000;
constexpr int RUN_GIVE_UP_MS = 8 * 60 * 1000;

// Calls fnAct once with the next modal window other than pCurrent, from inside its modal
// loop. Gives up (and fails the test) after nGiveUpMs.
void WhenModal(std::function<void(QWidget*)> fnAct, QWidget* pCurrent = nullptr,
               int nGiveUpMs = GIVE_UP_MS);
// Fails the test and closes a window it did not expect, so that no modal loop is left open.
void FailAndClose(QWidget* pUnexpected);

// The same for a modal window of class T; any other fails the test and is closed.
template <class T>
void WhenModalOf(std::function<void(T*)> fnAct, QWidget* pCurrent = nullptr, int nGiveUpMs = GIVE_UP_MS)
{
    WhenModal(
        [fnAct](QWidget* pModal) {
            if (T* pWindow = qobject_cast<T*>(pModal))
                fnAct(pWindow);
            else
                FailAndClose(pModal);
        },
        pCurrent, nGiveUpMs);
}

// The same for the next popup menu.
void WhenPopup(std::function<void(QMenu*)> fnAct);

// What a message box said.
struct CSeenMessageBox {
    bool bSeen = false;
    QString strText;
    QString strCaption;
};

// Records the next message box and presses its OK button.
void AnswerNextMessageBox(CSeenMessageBox* pSeen, QWidget* pCurrent = nullptr);

// Texts in failure messages as text.
void PrintTo(const QString& str, std::ostream* pOut);
