#pragma once
// The user-interface thread's message queue, put on Qt's event queue: each posted message
// becomes an event, so messages keep their order and are delivered by whatever event loop
// runs, modal dialogs and message boxes included. A message that is never delivered (the
// queue goes first) or that the dispatcher refuses has its payload disposed.
#include <QObject>
#include <functional>

#include "platform/Messages.h"

class CQtMessageQueue final : public QObject, public CMessageQueue {
public:
    // FALSE from the dispatcher: not handled, the payload is disposed.
    typedef std::function<BOOL(const MSG&)> Dispatcher;

    // Takes the messages of the calling thread, which must be the one Qt's events run on.
    explicit CQtMessageQueue(Dispatcher fnDispatch);
    ~CQtMessageQueue() override;
    CQtMessageQueue(const CQtMessageQueue&) = delete;
    CQtMessageQueue& operator=(const CQtMessageQueue&) = delete;

    void Push(const MSG& msg) override;

    const DWORD m_dwThreadId;

protected:
    bool event(QEvent* pEvent) override;

private:
    Dispatcher m_fnDispatch;
};
