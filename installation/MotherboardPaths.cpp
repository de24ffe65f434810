#include "installation/InstallerThread.h"
#include "installation/RunTexts.h"
#include "installation/TargetProduct.h"
#include "link/ModelTable.h"

namespace {
constexpr int EE_LOADER_IMAGE = 1;
constexpr int APPLICATION_IMAGE = 0;
// The model a unit that never told its own is programmed as.
constexpr int MODEL_ASSUMED = 11;
}  // namespace

// 1 when the run goes on to the OKI controller, connected to its boot loader.
int CInstallerThread::RunMotherboardPath(ERunPath ePath, CProgCtrl* pProgress)
{
    return ePath == RUN_PATH_QUICK ? RunQuickPath(pProgress) : RunFullPath(pProgress);
}

// The motherboard's code is intact: only the EEPROM and the DSP flash are brought up to date.
int CInstallerThread::RunQuickPath(CProgCtrl* pProgress)
{
    if (!ProgramEEPROMStep(pProgress, true) || !Continues(m_port.ReopenPort(&m_strStatus)))
        return 0;
    ShowStatus(TEXT_VERIFYING_FLASH);
    if (!PostIfFailed(WithWaitCursor(
            [&] { return m_port.VerifyMotherboardISP(&m_strStatus, pProgress, nullptr, APPLICATION_IMAGE); })))
        return 0;
    if (!ProgramDSPCores(pProgress))
        return 0;
    ShowStatus(TEXT_OKI_INTERNAL);
    return ConnectToOKIBootLoader();
}

int CInstallerThread::RunFullPath(CProgCtrl* pProgress)
{
    g_nEEPROMFailures = 0;
    ShowStatus(ProductText(PT_REQUIRES_UPDATE));
    // A unit whose programmer already answers needs no EE loader.
    const int nGoOn = m_port.m_nPortState == PORT_STATE_PROGRAMMER ? ReprogramMotherboard(pProgress)
                                                                    : ProgramThroughEELoader(pProgress);
    if (!nGoOn || !ProgramDSPCores(pProgress) || !ConnectToOKIBootLoader())
        return 0;
    ShowStatus(TEXT_OKI_INTERNAL);
    return 1;
}

// 0 ends the run; 1 goes on to the DSP, also when the EE loader could not be installed:
// the motherboard then keeps its code and the rest of the unit is still brought up to date.
int CInstallerThread::ProgramThroughEELoader(CProgCtrl* pProgress)
{
    if (!Continues(m_port.ConnectLoaderHighSpeed(&m_strStatus)))
        return 0;
    ShowStatus(TEXT_EE_LOADER);
    if (m_port.m_nModel == MODEL_UNKNOWN)
        m_port.AssumeModel(MODEL_ASSUMED);
    if (IsAborted())
        return 0;
    const int nLoaded = WithWaitCursor(
        [&] { return m_port.ProgramMotherboardISP(&m_strStatus, pProgress, nullptr, EE_LOADER_IMAGE); });
    PostStatus(m_strStatus);
    return nLoaded ? ReprogramMotherboard(pProgress) : 1;
}

// With the EE loader running: the EEPROM, then the application and its verification.
int CInstallerThread::ReprogramMotherboard(CProgCtrl* pProgress)
{
    if (!Continues(m_port.FindVOV(&m_strStatus)) || !Continues(m_port.ReopenPort(&m_strStatus)) ||
        !ProgramEEPROMStep(pProgress, false))
        return 0;
    ShowStatus(TEXT_EE_DONE);
    if (!Continues(m_port.ReopenPort(&m_strStatus)) || !Continues(m_port.ConnectLoaderHighSpeed(&m_strStatus)))
        return 0;
    if (!PostAndContinue(WithWaitCursor(
            [&] { return m_port.ProgramMotherboardISP(&m_strStatus, pProgress, nullptr, APPLICATION_IMAGE); })))
        return 0;
    if (!Continues(m_port.ReopenPort(&m_strStatus)))
        return 0;
    return PostIfFailed(WithWaitCursor(
        [&] { return m_port.VerifyMotherboardISP(&m_strStatus, pProgress, nullptr, APPLICATION_IMAGE); }));
}

// An abort pending when the step ends stops the run before the failure is counted.
int CInstallerThread::ProgramEEPROMStep(CProgCtrl* pProgress, bool bQuickPath)
{
    ShowStatus(TEXT_PROGRAMMING_EEPROM);
    const int nResult = WithWaitCursor([&] { return m_port.ProgramEEPROM(&m_strStatus, pProgress); });
    if (IsAborted())
        return 0;
    if (!nResult) {
        if (bQuickPath)
            ++g_nEEPROMFailures;
        ShowStatus(TEXT_EEPROM_FAILED);
    }
    return nResult;
}

int CInstallerThread::ProgramDSPCores(CProgCtrl* pProgress)
{
    ShowStatus(TEXT_DSP_CORE0);
    if (!PostIfFailed(m_port.ProgramDSPExtFlash(0, 0, &m_strStatus, pProgress)))
        return 0;
    ShowStatus(TEXT_DSP_CORE1);
    return Continues(m_port.ProgramDSPExtFlash(1, 1, &m_strStatus, pProgress));
}

int CInstallerThread::ConnectToOKIBootLoader()
{
    if (!m_port.ConnectOKIBootLoader(&m_strStatus, 1, 0)) {
        ShowStatus(TEXT_NO_OKI_BOOT_LOADER);
        return 0;
    }
    return !IsAborted();
}
