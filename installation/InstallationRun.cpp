#include "installation/InstallerThread.h"
#include "installation/ProgressSink.h"
#include "installation/TargetProduct.h"

int CInstallerThread::RunInstallation()
{
    CThreadedProgressCtrl progress(m_pProgressCtrl);
    m_port.ResetUnitInfo();
    PostStatus(ProductText(PT_SEARCHING));
    if (!IdentifyUnit()) {
        PostStatus(m_strStatus);
        return 0;
    }
    int nResult = 0;
    const ERunPath ePath = ChoosePath();
    if (ePath != RUN_PATH_NONE && RunMotherboardPath(ePath, &progress))
        nResult = RunVideoBoard(ePath, &progress);
    // The end of the run: the unit back in its application whatever state the steps left
    // it in. What this leaves in the status text is not shown.
    m_port.ExitDebugMode(&m_strStatus);
    return nResult;
}
