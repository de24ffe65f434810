#include "installation/InstallerThread.h"
#include "installation/TargetProduct.h"

// The unit back in its application with its flags stored. No abort checks: once here the
// unit is fully programmed and only needs to be brought back.
int CInstallerThread::RunFinalSteps()
{
    std::string* status = &m_strStatus;
    const bool bBack = PostIfFailed(m_port.ExitDebugMode(status)) && PostIfFailed(m_port.FindVOV(status)) &&
                       PostIfFailed(m_port.ReopenPort(status)) && PostIfFailed(m_port.ConnectLoaderHighSpeed(status)) &&
                       PostIfFailed(m_port.StoreHardwareFlags(status)) &&
                       PostIfFailed(m_port.ExitLoader(status, 0) && m_port.m_nPortState == PORT_STATE_APPLICATION);
    if (!bBack)
        return 0;
    // Without the debug mode left the clock cannot be set; the update itself is complete.
    if (m_port.ExitDebugMode(status))
        m_port.SetClock();
    ShowStatus(ProductText(PT_UPDATE_COMPLETE));
    return 1;
}
