// ProgramOKIFlash: one area of the OKI controller's flash per call, from reaching the boot
// loader to closing the port.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "controllers/OkiBootLoaderLink.h"
#include "controllers/OkiFlash.h"
#include "controllers/ProgressSteps.h"
#include "installation/TargetProduct.h"
#include "link/AskAndWait.h"

const COkiProtectRule g_aOkiProtectRules[OKI_PROTECT_RULE_COUNT] = {
    {0xF, 3, EProtectStep::Accept},  // only the boot loader's own blocks
    {0x1, 1, EProtectStep::Refuse},  // an erase would take the boot loader with it
    {0x2, 2, EProtectStep::Lift},    // the application blocks too, until "p0"
    {0x0, 0, EProtectStep::Accept},
};

namespace {
const char kNoTargetText[] = "No OKI FLASH area for this target...Installation failed";
const char kNoProtectStateText[] = "Cannot read OKI FLASH protect state";
const char kProtectedText[] = "OKI FLASH is in protected state. Erase will kill BOOT Loader !";
const char kStillProtectedText[] = "OKI FLASH will not enter block un-protected state";
constexpr UINT kConsoleTimeoutMs = 50;
constexpr UINT kLoaderTimeoutMs = 100;
constexpr int kShortReplySize = 2;
constexpr int kSettleDelayMs = 1000;

// The boot loader's console taken from the video board's application, its selections forgotten.
void OpenOkiConsole(CSerialPort& port)
{
    WaitUnit(port, "dwbv0\n", kConsoleTimeoutMs);
    AskOkiLoader(port, "l0\n", kLoaderTimeoutMs, kShortReplySize);
    AskOkiLoader(port, "Z\n", kLoaderTimeoutMs, kShortReplySize);
    port.Delay(kSettleDelayMs);
}

// True when the internal flash may be written; the reason in status otherwise.
bool InternalFlashWritable(CSerialPort& port, std::string* status)
{
    unsigned nState = 0;
    // A refusal ("!\n") tells no state either.
    if (std::sscanf(AskOkiLoader(port, "P\n", kLoaderTimeoutMs, kShortReplySize).c_str(), "%1x", &nState) != 1) {
        *status = kNoProtectStateText;
        return false;
    }
    switch (OkiProtectStep(int(nState))) {
    case EProtectStep::Accept:
        return true;
    case EProtectStep::Refuse:
        *status = kProtectedText;
        return false;
    case EProtectStep::Lift:
        break;
    }
    if (port.PassThroughAndWait("p0\n", 3, kLoaderTimeoutMs))
        return true;
    *status = kStillProtectedText;
    return false;
}

// The image of the target, checked against its stored checksum; its area's message otherwise.
bool TargetImage(int nTarget, const COkiAreaInfo& area, CCatalogueImage* pImage, std::string* status)
{
    CSerialPort::BuildLinkChecksumTable();
    const std::optional<CCatalogueImage> image = OkiImage(nTarget);
    if (!image || !StoredChecksumMatches(*image)) {
        *status = area.m_pszChecksumError;
        return false;
    }
    *pImage = *image;
    return true;
}

int Fail(CSerialPort& port)
{
    port.ClosePort();
    return 0;
}
}  // namespace

EProtectStep OkiProtectStep(int nState)
{
    return std::find_if(std::begin(g_aOkiProtectRules), std::end(g_aOkiProtectRules),
                        [nState](const COkiProtectRule& rule) { return (nState & rule.m_nMask) == rule.m_nValue; })
        ->m_eStep;
}

int CSerialPort::ProgramOKIFlash(int nTarget, std::string* status, CProgCtrl* pProgress)
{
    const COkiAreaInfo* pArea = FindOkiArea(nTarget);
    if (pArea == nullptr) {
        *status = kNoTargetText;
        return 0;
    }
    if (!ReopenPort(status)) {
        *status = ProductText(PT_NO_OKI_FLASH);
        return 0;
    }
    if (!ConnectOKIBootLoader(status, 1, 0))
        return Fail(*this);
    OpenOkiConsole(*this);
    CCatalogueImage image{};
    if ((pArea->m_bReadsProtection && !InternalFlashWritable(*this, status)) ||
        !TargetImage(nTarget, *pArea, &image, status))
        return Fail(*this);
    const int bProgrammed = ProgramOkiArea(*this, *pArea, nTarget, image, status, pProgress);
    if (bProgrammed) {
        AskOkiLoader(*this, "l1\n", kLoaderTimeoutMs, kShortReplySize);
        *status = pArea->m_pszProgrammed;
    }
    ClosePort();
    HideProgress(pProgress);
    return bProgrammed;
}
