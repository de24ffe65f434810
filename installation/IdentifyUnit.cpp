#include "installation/InstallerThread.h"
#include "installation/TargetProduct.h"

// The search is the one step the run itself retries: a unit still booting from a power cut
// or busy at another speed is often found on the second pass.
int CInstallerThread::IdentifyUnit()
{
    if (!m_port.FindVOV(&m_strStatus)) {
        m_port.ResetUnitInfo();
        if (!m_port.FindVOV(&m_strStatus))
            return 0;
    }
    if (IsAborted())
        return 0;
    if (m_port.m_nPortState == PORT_STATE_APPLICATION)
        m_port.PowerOffZones();
    if (!m_port.ConnectLoader(&m_strStatus))
        return 0;
    m_port.ReportModelFound(&m_strStatus);
    if (!IsAcceptedModel(m_port.m_nModel)) {
        m_strStatus = ProductText(PT_WARNING_NOT_FOUND);
        return 0;
    }
    if (!m_port.ReopenPort(&m_strStatus))
        return 0;
    PostStatus(m_strStatus);
    return 1;
}
