#include "ui/SerialNumberPromptDialog.h"

#include <QApplication>
#include <QThread>

#include "ui/Resource.h"
#include "ui/SerialNumberDialog.h"

bool CDialogSerialNumberPrompt::AskSerialNumber(long* pnSerialNumber)
{
    bool bAccepted = false;
    auto ask = [&bAccepted, pnSerialNumber] {
        CSerialNumberDialog dlg;
        dlg.m_nSerialNumber = 0;
        bAccepted = dlg.DoModal() == IDOK;
        if (bAccepted)
            *pnSerialNumber = dlg.m_nSerialNumber;
    };
    // Widgets live on the user-interface thread only; the worker waits there for the answer.
    if (QThread::currentThread() == qApp->thread())
        ask();
    else
        QMetaObject::invokeMethod(qApp, ask, Qt::BlockingQueuedConnection);
    return bAccepted;
}
