// The video processor's flash: its programmer loaded into the processor's RAM and started,
// the unified flash programmed slice by slice where its block checksums differ, and
// verified by them. The boot loader of the video board carries every command.
#include <algorithm>
#include <optional>

#include "controllers/OkiBootLoaderLink.h"
#include "controllers/ProgressSteps.h"
#include "installation/TargetProduct.h"
#include "link/AskAndWait.h"
#include "link/TraceScope.h"
#include "processors/ImageCatalogue.h"
#include "processors/VideoFlash.h"
#include "processors/VideoLoaderLink.h"

namespace {
constexpr UINT kLightTimeoutMs = 100;
constexpr int kLoadsPerSlice = 3;
constexpr int kSettleMs = 1000;

// What differs between programming and verifying on the way to the boot loader.
struct CVideoPreamble {
    EProductText m_eNoConnection;
    const char* m_pszNoImage;
};
const CVideoPreamble kProgramPreamble = {PT_NO_VIDEO_FLASH_PROGRAMMED, "Error no code to upload"};
const CVideoPreamble kVerifyPreamble = {PT_NO_VIDEO_FLASH_VERIFIED, "Error no code to verify"};

// The boot loader reached and told about the work, and the target's image; empty, with
// the port closed and the message in *status, when either fails.
std::optional<CCatalogueImage> ReachVideoLoader(CSerialPort& port, int nTarget, bool bResetBoard,
                                                const CVideoPreamble& preamble, std::string* status)
{
    if (!port.ReopenPort(status)) {
        *status = ProductText(preamble.m_eNoConnection);
        return std::nullopt;
    }
    if (!port.ConnectOKIBootLoader(status, bResetBoard ? 1 : 0, 0) || !port.ConnectNewOKIBootLoader(status)) {
        port.ClosePort();
        return std::nullopt;
    }
    WaitUnit(port, "dwbv0\n", 50);
    AskOkiLoaderFor(port, "l0\n", kLightTimeoutMs, 2);
    CSerialPort::BuildLinkChecksumTable();
    std::optional<CCatalogueImage> image = VideoImage(nTarget);
    if (!image || !FindVideoTarget(nTarget)) {
        *status = preamble.m_pszNoImage;
        port.ClosePort();
        return std::nullopt;
    }
    AskOkiLoaderFor(port, "Z\n", kLightTimeoutMs, 2);
    port.Delay(kSettleMs);
    return image;
}

int FinishVideoOperation(CSerialPort& port, const char* pszDone, std::string* status, CProgCtrl* pProgress)
{
    AskOkiLoaderFor(port, "l1\n", kLightTimeoutMs, 2);
    *status += pszDone;
    port.ClosePort();
    HideProgress(pProgress);
    return 1;
}

// One slice: skipped when its checksums match, else loaded until they do, three times at most.
int ProgramVideoSlice(CSerialPort& port, const CVideoTarget& target, int nAddress, int nLength, const BYTE* pData,
                      std::string* status, CProgCtrl* pProgress)
{
    if (port.CheckVideoFlashChecksums(target.m_nTarget, nAddress, nLength, pData, status, pProgress))
        return 1;
    for (int nLoad = 0; nLoad < kLoadsPerSlice; ++nLoad) {
        if (!port.LoadVideoProcessorImage(target.m_nTarget, nAddress, nLength, pData, status, pProgress))
            return 0;
        if (port.CheckVideoFlashChecksums(target.m_nTarget, nAddress, nLength, pData, status, pProgress))
            return 1;
    }
    *status += "programming failed";
    return FailVideoOperation(port, pProgress);
}

int ProgramVideoSlices(CSerialPort& port, const CVideoTarget& target, const CCatalogueImage& image,
                       std::string* status, CProgCtrl* pProgress)
{
    for (int nAddress = 0, nSlice = 0; nAddress < image.m_nLength; nAddress += VIDEO_SLICE_BYTES, ++nSlice) {
        char szStatus[COMMAND_BUFFER_SIZE + 1];
        CSerialPort::FormatCommand(szStatus, "Programming %s: Block %d", target.m_pszName, nSlice);
        *status = szStatus;
        const int nLength = std::min(VIDEO_SLICE_BYTES, image.m_nLength - nAddress);
        if (!ProgramVideoSlice(port, target, nAddress, nLength, image.m_pData + nAddress, status, pProgress))
            return 0;
    }
    return 1;
}
}  // namespace

int CSerialPort::ProgramVideoFlash(int nTarget, std::string* status, CProgCtrl* pProgress)
{
    CTraceScope scope(*this, "CSerialPort::ProgramVideoFlash");
    const std::optional<CCatalogueImage> image =
        ReachVideoLoader(*this, nTarget, nTarget == VIDEO_TARGET_PROGRAMMER, kProgramPreamble, status);
    if (!image)
        return 0;
    const CVideoTarget& target = *FindVideoTarget(nTarget);
    if (nTarget == VIDEO_TARGET_PROGRAMMER) {
        if (!LoadVideoProcessorImage(nTarget, int(target.m_dwAddress), image->m_nLength, image->m_pData, status,
                                     pProgress))
            return 0;
    } else if (!ProgramVideoSlices(*this, target, *image, status, pProgress)) {
        return 0;
    }
    return FinishVideoOperation(*this, " programmed", status, pProgress);
}

int CSerialPort::VerifyVideoFlash(int nTarget, std::string* status, CProgCtrl* pProgress)
{
    CTraceScope scope(*this, "CSerialPort::VerifyVideoFlash");
    const std::optional<CCatalogueImage> image = ReachVideoLoader(*this, nTarget, false, kVerifyPreamble, status);
    if (!image)
        return 0;
    const CVideoTarget& target = *FindVideoTarget(nTarget);
    if (!CheckVideoFlashChecksums(nTarget, int(target.m_dwAddress), image->m_nLength, image->m_pData, status,
                                  pProgress))
        return 0;
    return FinishVideoOperation(*this, " verified", status, pProgress);
}
