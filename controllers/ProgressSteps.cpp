// The progress sink as the programming steps drive it.
#include "controllers/ProgressSteps.h"

#include "installation/ProgressSink.h"

void StartProgress(CProgCtrl* pProgress, int nUpper)
{
    if (pProgress == nullptr)
        return;
    // The bar is shown with its position at 0, briefly set to 1 on the way; later SetProgress
    // calls move it through 0 to nUpper.
    pProgress->SetRange(0, nUpper);
    pProgress->SetPos(1);
    pProgress->Show(1);
    pProgress->SetPos(0);
}

void SetProgress(CProgCtrl* pProgress, int nPos)
{
    if (pProgress != nullptr)
        pProgress->SetPos(nPos);
}

void HideProgress(CProgCtrl* pProgress)
{
    if (pProgress != nullptr)
        pProgress->Show(0);
}
