#include "installation/InstallerThread.h"
#include "installation/RunTexts.h"
#include "installation/VideoBoardTargets.h"
#include "link/HardwareFlags.h"

namespace {
// The variants whose boot loader can tell a GF9452v board of variant 24 from one of 23.
bool HasImageVariants(int nVariant)
{
    return nVariant == 23 || nVariant == 24;
}
}  // namespace

// Blocks in order, each entered only when the one before succeeded.
int CInstallerThread::RunVideoBoard(ERunPath ePath, CProgCtrl* pProgress)
{
    if (!ProgramOKIController(pProgress) || !ProgramConfiguratorChip(pProgress) ||
        !ProgramVideoProcessor(ePath, pProgress))
        return 0;
    return RunFinalSteps();
}

int CInstallerThread::ProgramOKIController(CProgCtrl* pProgress)
{
    if ((m_port.m_wHardwareFlags & HWF_NEEDS_NEW_LOADER) && !ReplaceOKIBootLoader(pProgress))
        return 0;
    // The detection may change the variant, so the application's target is looked up after it.
    if (HasImageVariants(m_port.GetVariantCode()))
        m_port.DetectOKIImageVariant(&m_strStatus);
    const int nTarget = VideoBoardTargets(m_port.GetVariantCode()).m_nApplication;
    if (!PostAndContinue(WithWaitCursor([&] { return m_port.ProgramOKIFlash(nTarget, &m_strStatus, pProgress); })))
        return 0;
    return PostIfFailed(m_port.ConnectNewOKIBootLoader(&m_strStatus));
}

// An old internal boot loader gives way to a boot stub that starts the new boot loader
// from the external flash.
int CInstallerThread::ReplaceOKIBootLoader(CProgCtrl* pProgress)
{
    const CVideoBoardTargets& targets = VideoBoardTargets(m_port.GetVariantCode());
    const struct {
        const char* m_pszText;
        int m_nTarget;
    } aSteps[] = {{TEXT_OKI_BOOT_STUB, targets.m_nBootStub}, {TEXT_OKI_NEW_LOADER, targets.m_nNewBootLoader}};
    for (const auto& step : aSteps) {
        ShowStatus(step.m_pszText);
        if (!PostAndContinue(
                WithWaitCursor([&] { return m_port.ProgramOKIFlash(step.m_nTarget, &m_strStatus, pProgress); })))
            return 0;
    }
    ShowStatus(TEXT_OKI_INTERNAL);
    return 1;
}

// A configurator that verifies is left as it is.
int CInstallerThread::ProgramConfiguratorChip(CProgCtrl* pProgress)
{
    const CConfiguratorSteps& steps = *VideoBoardTargets(m_port.GetVariantCode()).m_pConfigurator;
    ShowStatus(steps.m_pszVerifying);
    const int nVerified = WithWaitCursor(
        [&] { return m_port.ProgramConfigurator(steps.m_nVerifyKind, &m_strStatus, pProgress); });
    PostStatus(m_strStatus);
    if (IsAborted())
        return 0;
    if (nVerified)
        return 1;
    ShowStatus(steps.m_pszProgramming);
    return PostAndContinue(WithWaitCursor(
        [&] { return m_port.ProgramConfigurator(steps.m_nProgramKind, &m_strStatus, pProgress); }));
}
