// The DSP module's flash programmed through core 0 by the DSP itself: blocks go through the
// staging buffer in its RAM, its flash routine copies them, and checksums it computes over
// RAM and flash are compared with the image's.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "controllers/ProgressSteps.h"
#include "installation/TargetProduct.h"
#include "link/AskAndWait.h"
#include "link/TraceScope.h"
#include "processors/DspFlash.h"
#include "processors/DspModule.h"
#include "processors/ImageCatalogue.h"

// Indexed by the image argument. Only image 0 erases, so programming image 0 also wipes an image 1
// written before it.
const CDspFlashImage g_aDspFlashImages[DSP_IMAGE_COUNT] = {
    {0x210000, "DSP FLASH core0 code checksum error...Installation failed", true},
    {0x260000, "DSP FLASH core1 code checksum error...Installation failed", false},
};

// By EDspBlockResult.
const char* const g_apszDspBlockFailures[DSP_BLOCK_RESULTS] = {
    nullptr,
    "DSP FLASH upload failure at address 0x%x...Installation failed",
    "DSP FLASH write failure at address 0x%x...Installation failed",
    "DSP FLASH verify failure at address 0x%x...Installation failed",
};

namespace {
constexpr int kTrimUnit = 128;
constexpr int kSettleDelayMs = 1000;
constexpr UINT kResetTimeoutMs = 1000;
constexpr int kResetReplySize = 64;
constexpr int kAskRetries = 3;
constexpr long kCoresInMonitor = 5;  // the boot mode the reset reports
// A count of poll commands with no delay between them, not a time limit.
constexpr int kMostPolls = 1000;
// Write-and-verify tries per block; the staging upload is done only once.
constexpr int kBlockAttempts = 4;

// The monitor's flash routines: the routine's done word cleared, its entry written to the
// host command vector (which starts it), then the done word polled until it is set.
const char kEraseClearDone[] = "3c50001000100000000\n";
const char kEraseStart[] = "4c40002000048000400400000\n";
const char kErasePoll[] = "3850001000100000000\n";
const char kWriteParameters[] = "5c50003000101000000%06x%06x\n";
const char kWriteStart[] = "4c40002000048000500400000\n";
const char kWritePoll[] = "3850001000101000000\n";
const char kReadFlashWord[] = "3850001%06x000000\n";
const char kUnexpectedEcho[] = "DSP command returned unexpected value.";

// The vector holds at least m_nCount words; words past m_nCount are neither programmed nor
// compared.
struct CImageWords {
    std::vector<uint32_t> m_adwWords;
    int m_nCount = 0;  // the programmed length
};

// The second value defaults to 0 for formats that take a single number.
std::string Formatted(const char* pszFormat, int nFirst, int nSecond = 0)
{
    char szText[COMMAND_BUFFER_SIZE];
    CSerialPort::FormatCommand(szText, pszFormat, unsigned(nFirst), unsigned(nSecond));
    return szText;
}

// The echo only goes to the trace: the completion poll decides.
void StartRoutineStep(CSerialPort& port, const char* pszCommand, int nLine)
{
    if (port.WriteDSPCommand(0, pszCommand, 1) != DSP_ECHO_MATCHED)
        port.TraceLevel(1, kUnexpectedEcho, nLine);
}

bool PollUntilDone(CSerialPort& port, const char* pszPoll)
{
    for (int nPoll = 0; nPoll < kMostPolls; ++nPoll) {
        // 0 and DSP_NO_REPLY both mean not done yet; any other result counts as the done word
        // being set.
        const int nResult = port.WriteDSPCommand(0, pszPoll, 0);
        if (nResult != 0 && nResult != DSP_NO_REPLY)
            return true;
    }
    return false;
}

// One attempt: parameters, start, poll, then the flash is read back against pData. A poll timeout
// gives a write failure, and a mismatch a verify failure.
EDspBlockResult WriteBlockOnce(CSerialPort& port, int nAddress, int nWords, const uint32_t* pData)
{
    // Address and word count go in as six hex digits each: address 0x210000 with 2048 words gives
    // "210000" and "000800".
    StartRoutineStep(port, Formatted(kWriteParameters, nAddress, nWords).c_str(), 6151);
    StartRoutineStep(port, kWriteStart, 6164);
    if (!PollUntilDone(port, kWritePoll))
        return DSP_BLOCK_WRITE_FAILED;
    return port.VerifyDSPMemory(0, DSP_X_SPACE, nAddress, nWords, pData) ? DSP_BLOCK_WRITTEN : DSP_BLOCK_VERIFY_FAILED;
}

void ReportBlockFailure(CSerialPort& port, std::string* status, EDspBlockResult eResult, int nAddress)
{
    *status = Formatted(g_apszDspBlockFailures[eResult], nAddress);
    // The port is closed on every block failure, before the caller has done its own clean-up.
    port.ClosePort();
}

// The unit powered up at the programming speed with the dual-DSP module answering; false
// with the status text set.
bool ReachDualDsp(CSerialPort& port, int nCore, std::string* status)
{
    // Only a port left in the application or debug state can reach the DSP.
    if (!port.ReopenPort(status) ||
        (port.m_nPortState != PORT_STATE_APPLICATION && port.m_nPortState != PORT_STATE_DEBUG)) {
        *status = ProductText(PT_NO_DSP);
        return false;
    }
    if (!port.PowerUpUnit(1)) {
        *status = "Cannot power up unit...";
        return false;
    }
    // The loader speed has to be selected before SwitchUnitLinkSpeed, which switches the unit's
    // link speed.
    port.m_nSpeedIndex = port.m_nLoaderSpeedIndex;
    if (!port.SwitchUnitLinkSpeed()) {
        *status = "Failed to switch to 115200 kbs";
        return false;
    }
    port.Delay(kSettleDelayMs);
    // The probe's return value is not checked; only the module kind it records decides.
    port.ProbeDSPModule(status, nCore);
    if (port.m_nDSPModuleKind != DSP_KIND_56720) {
        *status = "Error: This is not a dual DSP56720 board";
        return false;
    }
    return true;
}

// The image's words, blank beyond its end up to its programmed length, whose first count
// words must sum to its stored checksum.
bool LoadImage(int nImage, CImageWords* pImage)
{
    const std::optional<CCatalogueImage> image = DspImage(nImage);
    // A missing image, missing data and a missing stored sum all fail here, and the caller reports
    // the image's checksum error for each.
    if (!image || image->m_pData == nullptr || !image->m_bStoredSum)
        return false;
    std::vector<uint32_t>& adw = pImage->m_adwWords;
    // Whole words only: a length of 10 bytes gives 2 words, and the 2 trailing bytes are dropped.
    adw.resize(size_t(image->m_nLength) / 4);
    for (size_t i = 0; i < adw.size(); ++i)
        adw[i] = uint32_t(image->m_pData[4 * i]) | uint32_t(image->m_pData[4 * i + 1]) << 8 |
                 uint32_t(image->m_pData[4 * i + 2]) << 16 | uint32_t(image->m_pData[4 * i + 3]) << 24;
    pImage->m_nCount = CSerialPort::TrimmedLength24(adw.data(), int(adw.size()), kTrimUnit);
    // Never shrinks. If the programmed length exceeds the words present, the gap is filled with
    // blank words.
    adw.resize(std::max(adw.size(), size_t(pImage->m_nCount)), DSP_BLANK);
    // The table is built first because DspWordsChecksum computes a link checksum.
    CSerialPort::BuildLinkChecksumTable();
    return DspWordsChecksum(adw.data(), pImage->m_nCount) == image->m_dwStoredSum;
}

bool ResetCores(CSerialPort& port)
{
    const std::string strReset = std::string(port.GetDSPAddressPrefix(0)) + "t\n";
    const std::string strReply = AskUnit(port, strReset.c_str(), kResetTimeoutMs, kResetReplySize, 1, kAskRetries);
    // The reply is read as a decimal number; an empty or unparsable reply gives 0 and so fails.
    if (std::strtol(strReply.c_str(), nullptr, 10) != kCoresInMonitor)
        return false;
    const std::string strMode = std::string(port.GetDSPAddressPrefix(0)) + "u8\n";
    // This command's reply is not checked.
    WaitUnit(port, strMode.c_str(), kResetTimeoutMs);
    return true;
}

enum class EFlashState { Programmed, NeedsWriting, Failed };

// Probe words left blank say the flash was erased for this layout; then the image is
// looked for where it belongs.
EFlashState FlashState(CSerialPort& port, const CDspFlashImage& layout, const CImageWords& image, std::string* status)
{
    // Blank words are written at the probe address through the full block routine. A verify
    // failure means that spot is not blank there, so the flash was not erased for this layout and
    // must be written. Upload or write failures stop the run, with the status set and the port
    // already closed.
    const uint32_t adwBlank[DSP_STATE_PROBE_WORDS] = {DSP_BLANK, DSP_BLANK, DSP_BLANK, DSP_BLANK};
    switch (port.ProgramDSPFlashBlock(DSP_STATE_PROBE_ADDRESS, DSP_STATE_PROBE_WORDS, adwBlank, status)) {
    case DSP_BLOCK_WRITTEN:
        break;
    case DSP_BLOCK_VERIFY_FAILED:
        return EFlashState::NeedsWriting;
    default:
        return EFlashState::Failed;
    }
    // A blank first word means the image is absent. Otherwise the whole programmed length is
    // compared, and any difference means the image must be written again.
    const int nFirst = port.WriteDSPCommand(0, Formatted(kReadFlashWord, layout.m_nFlashStart).c_str(), 1);
    if (nFirst == int(DSP_BLANK) ||
        !port.VerifyDSPMemory(0, DSP_X_SPACE, layout.m_nFlashStart, image.m_nCount, image.m_adwWords.data()))
        return EFlashState::NeedsWriting;
    *status = "DSP FLASH code already programmed";
    return EFlashState::Programmed;
}

bool EraseFlash(CSerialPort& port, std::string* status)
{
    // The done word is cleared first, so the poll cannot see a done word left set by an earlier
    // routine.
    StartRoutineStep(port, kEraseClearDone, 5930);
    StartRoutineStep(port, kEraseStart, 5941);
    if (PollUntilDone(port, kErasePoll))
        return true;
    *status = "DSP FLASH failed to erase...Installation failed";
    return false;
}

bool WriteBlocks(CSerialPort& port, int nFlashStart, const CImageWords& image, std::string* status,
                 CProgCtrl* pProgress)
{
    // Blocks of up to 2048 words, the last one shorter: a count of 5000 gives blocks at offsets 0,
    // 2048 and 4096 of 2048, 2048 and 904 words.
    for (int nOffset = 0; nOffset < image.m_nCount; nOffset += DSP_BLOCK_WORDS) {
        const int nWords = std::min(DSP_BLOCK_WORDS, image.m_nCount - nOffset);
        if (port.ProgramDSPFlashBlock(nFlashStart + nOffset, nWords, image.m_adwWords.data() + nOffset, status) !=
            DSP_BLOCK_WRITTEN)
            return false;
        // For a count of 5000 the steps are 2, 3 and 3, ending at the total of 3 that ProgramImage
        // set.
        SetProgress(pProgress, (nOffset + nWords) / DSP_BLOCK_WORDS + 1);
    }
    *status = "DSP FLASH code programmed";
    return true;
}

bool ProgramImage(CSerialPort& port, const CDspFlashImage& layout, const CImageWords& image, std::string* status,
                  CProgCtrl* pProgress)
{
    // The total is the number of whole blocks plus one; with 4096 words it is 3, and WriteBlocks
    // reports 2 and then 3.
    StartProgress(pProgress, image.m_nCount / DSP_BLOCK_WORDS + 1);
    // No-wait reads stay on through the probe, erase and writes; ProgramDSPExtFlash turns them off
    // on every outcome.
    port.m_bNoWaitReads = 1;
    port.SetPortTimeouts();
    switch (FlashState(port, layout, image, status)) {
    case EFlashState::Programmed:
        // The status "already programmed" was set by FlashState; nothing is erased or written.
        return true;
    case EFlashState::Failed:
        return false;
    case EFlashState::NeedsWriting:
        break;
    }
    if (layout.m_bErases && !EraseFlash(port, status))
        return false;
    return WriteBlocks(port, layout.m_nFlashStart, image, status, pProgress);
}

bool ProgramCheckedImage(CSerialPort& port, int nImage, std::string* status, CProgCtrl* pProgress)
{
    // The range check comes before the table is indexed.
    if (nImage < 0 || nImage >= DSP_IMAGE_COUNT) {
        *status = Formatted("DSP FLASH image %d unknown...Installation failed", nImage);
        return false;
    }
    const CDspFlashImage& layout = g_aDspFlashImages[nImage];
    CImageWords image;
    if (!LoadImage(nImage, &image)) {
        *status = layout.m_pszSumMismatch;
        return false;
    }
    // The image is loaded and checksummed before the cores are reset, so a bad image never touches
    // the unit.
    if (!ResetCores(port)) {
        *status = "DSP cores failed to reset...Installation failed";
        return false;
    }
    return ProgramImage(port, layout, image, status, pProgress);
}
}  // namespace

int CSerialPort::ProgramDSPExtFlash(int nImage, int nCore, std::string* status, CProgCtrl* pProgress)
{
    CTraceScope scope(*this, "CSerialPort::ProgramDSPExtFlash");
    // Short-circuit evaluation leaves the status of the first step that failed.
    const bool bDone = ReachDualDsp(*this, nCore, status) && ProgramCheckedImage(*this, nImage, status, pProgress);
    // The clean-up runs on success and on failure alike, and restores the timeouts that
    // ProgramImage changed.
    m_bNoWaitReads = 0;
    SetPortTimeouts();
    ClosePort();
    HideProgress(pProgress);
    return bDone ? 1 : 0;
}

int CSerialPort::ProgramDSPFlashBlock(int nAddress, int nWords, const uint32_t* pData, std::string* status)
{
    // More than the staging buffer holds would overrun it.
    if (nWords < 0 || nWords > DSP_BLOCK_WORDS ||
        !FillVerifyDSPRamBlock(0, DSP_X_SPACE, DSP_STAGING_ADDRESS, nWords, pData)) {
        ReportBlockFailure(*this, status, DSP_BLOCK_UPLOAD_FAILED, nAddress);
        return DSP_BLOCK_UPLOAD_FAILED;
    }
    // Starting as a write failure makes the loop run at least once; when every attempt fails, the
    // last attempt's result is reported.
    EDspBlockResult eResult = DSP_BLOCK_WRITE_FAILED;
    int nAttempt = 0;
    while (eResult != DSP_BLOCK_WRITTEN && nAttempt++ < kBlockAttempts)
        eResult = WriteBlockOnce(*this, nAddress, nWords, pData);
    if (eResult != DSP_BLOCK_WRITTEN)
        ReportBlockFailure(*this, status, eResult, nAddress);
    // nAttempt stays 1 when the first attempt succeeds and reaches 5 when all four fail, so the
    // trace appears only if a second attempt was made.
    if (nAttempt > 1)
        TraceLevel(1, "ProgramDSPFlashBlock had retries.", 0);
    return eResult;
}
