#include "ui/QtMessageQueue.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

const QEvent::Type MESSAGE_EVENT = static_cast<QEvent::Type>(QEvent::registerEventType());

// Owns the message's payload until it is taken for dispatch.
class CMessageEvent final : public QEvent {
public:
    explicit CMessageEvent(const MSG& msg) : QEvent(MESSAGE_EVENT), m_msg(msg) {}
    ~CMessageEvent() override
    {
        if (!m_bTaken)
            DisposeMessage(m_msg);
    }
    CMessageEvent(const CMessageEvent&) = delete;
    CMessageEvent& operator=(const CMessageEvent&) = delete;

    MSG Take()
    {
        m_bTaken = true;
        return m_msg;
    }

private:
    MSG m_msg;
    bool m_bTaken = false;
};

}  // namespace

CQtMessageQueue::CQtMessageQueue(Dispatcher fnDispatch)
    : m_dwThreadId(GetCurrentThreadId()), m_fnDispatch(std::move(fnDispatch))
{
    AttachThreadQueue(m_dwThreadId, *this);
}

CQtMessageQueue::~CQtMessageQueue()
{
    // Once detached nothing more arrives; what is still posted is deleted with this object,
    // and each event disposes its payload.
    DetachThreadQueue(m_dwThreadId, *this);
}

void CQtMessageQueue::Push(const MSG& msg)
{
    QCoreApplication::postEvent(this, new CMessageEvent(msg));
}

bool CQtMessageQueue::event(QEvent* pEvent)
{
    if (pEvent->type() != MESSAGE_EVENT)
        return QObject::event(pEvent);
    const MSG msg = static_cast<CMessageEvent*>(pEvent)->Take();
    if (!m_fnDispatch(msg))
        DisposeMessage(msg);
    return true;
}
