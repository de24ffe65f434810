#include "installation/InstallerThread.h"
#include "installation/ProgressSink.h"
#include "installation/TargetProduct.h"

int CInstallerThread::RunInstallation()
{
    CThreadedProgressCtrl progress(m_pProgressCtrl);
    m_port.ResetUnitInfo();
    PostStatus(ProductText(PT_SEARCHING));
    // Finding and identifying the unit comes next, then the path choice.
    return 0;
}
