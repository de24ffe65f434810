#pragma once
// The run's busy cursor on the desktop. The worker's Begin and End calls are carried to the
// user-interface thread, where the outermost pair shows and removes Qt's wait cursor.
#include <QObject>

#include "platform/WaitCursor.h"

class CQtWaitCursor final : public QObject, public CWaitCursor {
public:
    // Lives on the user-interface thread; a cursor still shown goes with it.
    CQtWaitCursor() = default;
    ~CQtWaitCursor() override;
    CQtWaitCursor(const CQtWaitCursor&) = delete;
    CQtWaitCursor& operator=(const CQtWaitCursor&) = delete;

    // Any thread; take effect when the user-interface thread gets to them, in posting order.
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // User-interface thread, once the run has ended: a step that never got to its End (an
    // exception, a missed path) must not leave the user looking at a busy cursor.
    void RestoreWaitCursor();

private:
    void OnBegin();
    void OnEnd();

    int m_nNesting = 0;
};
