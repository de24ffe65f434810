#pragma once
// What the GUI tests share: one QApplication for the test program (offscreen) and a way to
// act on the modal window that the code under test is about to open.
#include <QString>
#include <functional>

class QWidget;

// Calls fnAct once with the next modal window other than pCurrent, from inside its modal
// loop. Gives up (and fails the test) after a few seconds.
void WhenModal(std::function<void(QWidget*)> fnAct, QWidget* pCurrent = nullptr);

// What a message box said.
struct CSeenMessageBox {
    bool bSeen = false;
    QString strText;
    QString strCaption;
};

// Records the next message box and presses its OK button.
void AnswerNextMessageBox(CSeenMessageBox* pSeen, QWidget* pCurrent = nullptr);
