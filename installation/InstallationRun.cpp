#include "installation/InstallerThread.h"
#include "installation/ProgressSink.h"
#include "installation/TargetProduct.h"

// The run so far finds and identifies the unit; the path choice and the programming steps
// go between identification and the end of the run, and until they do the run never
// counts as completed.
int CInstallerThread::RunInstallation()
{
    CThreadedProgressCtrl progress(m_pProgressCtrl);
    m_port.ResetUnitInfo();
    PostStatus(ProductText(PT_SEARCHING));
    if (!IdentifyUnit()) {
        PostStatus(m_strStatus);
        return 0;
    }
    // The end of the run: the unit back in its application whatever state the steps left
    // it in. What this leaves in the status text is not shown.
    m_port.ExitDebugMode(&m_strStatus);
    return 0;
}
