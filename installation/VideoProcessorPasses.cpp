/*
 * Programs the video board's processor image through the serial port in up to four passes. Each
 * pass uploads the programmer image (target 10) if no upload has succeeded yet, then verifies the
 * image from the variant's row. If that check fails, the pass programs the image and asks for
 * another pass. The bUploaded flag persists across passes, and IsAborted is checked before each
 * port step. On the full path, a failed programmer upload beforehand ends the run with 0.
 */
#include "installation/InstallerThread.h"
#include "installation/RunTexts.h"
#include "installation/VideoBoardTargets.h"

namespace {
constexpr int VIDEO_TARGET_PROGRAMMER = 10;
constexpr int VIDEO_PASS_COUNT = 4;
}  // namespace

// Only a verification lets the run go on; each programming attempt is judged by the
// verification of the pass after it.
int CInstallerThread::ProgramVideoProcessor(ERunPath ePath, CProgCtrl* pProgress)
{
    if (ePath == RUN_PATH_FULL && !UploadVideoProgrammer(pProgress))
        return 0;
    bool bUploaded = false;
    // The fourth pass's programming is never verified. A failed upload uses up a pass: for
    // example, upload fail, upload fail, then verify fail and program, then verify fail and
    // program, returns 0.
    for (int nPass = 0; nPass < VIDEO_PASS_COUNT; ++nPass) {
        const EVideoPass ePass = RunVideoPass(&bUploaded, pProgress);
        if (ePass != VIDEO_PASS_AGAIN)
            return ePass == VIDEO_PASS_VERIFIED;
    }
    return 0;
}

int CInstallerThread::UploadVideoProgrammer(CProgCtrl* pProgress)
{
    ShowStatus(TEXT_UPLOADING_PROGRAMMER);
    return PostAndContinue(WithWaitCursor(
        [&] { return m_port.ProgramVideoFlash(VIDEO_TARGET_PROGRAMMER, &m_strStatus, pProgress); }));
}

EVideoPass CInstallerThread::RunVideoPass(bool* pbUploaded, CProgCtrl* pProgress)
{
    if (IsAborted())
        return VIDEO_PASS_STOP;
    if (!*pbUploaded) {
        PostStatus(TEXT_UPLOADING_PROGRAMMER);
        *pbUploaded = m_port.ProgramVideoFlash(VIDEO_TARGET_PROGRAMMER, &m_strStatus, pProgress) != 0;
        PostStatus(m_strStatus);
        if (!*pbUploaded)
            return VIDEO_PASS_AGAIN;
    }
    if (IsAborted())
        return VIDEO_PASS_STOP;
    // The image number follows the variant code derived from the boot banner's hardware flags;
    // VideoBoardTargets expects 19..24.
    const int nTarget = VideoBoardTargets(m_port.GetVariantCode()).m_nVideo;
    PostStatus(TEXT_VERIFYING_VIDEO);
    const int nVerified = m_port.VerifyVideoFlash(nTarget, &m_strStatus, pProgress);
    PostStatus(m_strStatus);
    if (nVerified)
        return VIDEO_PASS_VERIFIED;
    if (IsAborted())
        return VIDEO_PASS_STOP;
    PostStatus(TEXT_PROGRAMMING_VIDEO);
    m_port.ProgramVideoFlash(nTarget, &m_strStatus, pProgress);
    PostStatus(m_strStatus);
    return VIDEO_PASS_AGAIN;
}
