#include "installation/InstallerThread.h"
#include "installation/TargetProduct.h"

int g_nEEPROMFailures = 0;

namespace {
constexpr int MODULE_MESSAGE_PAUSE_MS = 1000;

// The detection's own message names the module; the user gets a moment to read it.
bool NamesDSPModule(const std::string& strStatus)
{
    return strStatus.find("DSP56367 module") != std::string::npos ||
           strStatus.find("DSP56720 module") != std::string::npos;
}
}  // namespace

// A unit found outside its application, with a wrong motherboard code, or after two quick
// runs that failed at the EEPROM gets everything reprogrammed.
ERunPath CInstallerThread::ChoosePath()
{
    if (!m_port.ExitLoader(&m_strStatus, 0) || m_port.m_nPortState != PORT_STATE_APPLICATION)
        return RUN_PATH_FULL;
    m_nDSPKindFound = m_port.DetectDSPModule(&m_strStatus);
    PostStatus(m_strStatus);
    if (NamesDSPModule(m_strStatus))
        m_port.Delay(MODULE_MESSAGE_PAUSE_MS);
    if (m_nDSPKindFound != REQUIRED_DSP_KIND || IsAborted())
        return RUN_PATH_NONE;
    PostStatus(m_strStatus);
    if (g_nEEPROMFailures >= 2 || !m_port.VerifyFlashCodeChecksum(&m_strStatus, 0))
        return RUN_PATH_FULL;
    return RUN_PATH_QUICK;
}
