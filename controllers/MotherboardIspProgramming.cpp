// The motherboard microcontroller's flash programmed through its ISP loader: fuses, erase,
// page by page, the boot markers and flags, then the new code started and asked for its
// checksum.
#include "controllers/MotherboardCode.h"
#include "controllers/MotherboardFlashPages.h"
#include "controllers/MotherboardFuses.h"
#include "controllers/MotherboardSignature.h"
#include "controllers/ProgressSteps.h"
#include "link/ModelTable.h"
#include "link/TraceScope.h"

namespace {
const char kImageChecksumText[] = "uC flash code checksum error...Installation failed";
const char kNotRespondingText[] = "Ziduruzer T2v loader not responding";
const char kFusesText[] = "Cannot set fuse bits";
const char kProgrammingText[] = "Programming Flash...Please Wait";
const char kEELoaderDoneText[] = "Flash Programming Done.";
const char kApplicationDoneText[] = "Flash Programming Done. Verifying ...";
const char kFailedText[] = "Programming Failed. Try Again";
constexpr int kExitRepeats = 4;
constexpr int kExitRepeatDelayMs = 2000;
constexpr int kCodeStartDelayMs = 1000;
constexpr int kClockDelayMs = 100;

// What stops the programming before anything is erased; null when nothing does.
const char* ChipRefusal(CSerialPort& port, const CCatalogueImage& image)
{
    if (!StoredChecksumMatches(image))
        return kImageChecksumText;
    if (!port.LoaderEnterProgramming())
        return kNotRespondingText;
    if (!port.CheckMotherboardSignature())
        return MB_SIGNATURE_REFUSED_TEXT;
    if (!SetMotherboardFuses(port))
        return kFusesText;
    return nullptr;
}

// Both are written even when the first did not take.
bool SetBootMarkers(CSerialPort& port, BYTE marker)
{
    const bool bFirst = port.WriteLoaderEEPROMByte(marker, MB_EE_MARKER_FIRST) != 0;
    return port.WriteLoaderEEPROMByte(marker, MB_EE_MARKER_SECOND) != 0 && bFirst;
}

// Markers, the checksum the FLASH Prog boards keep, and the flags: the application trusts
// them at start, so a write that did not take fails the programming.
bool RecordProgrammedCode(CSerialPort& port, const CCatalogueImage& image, std::string* status)
{
    if (port.m_nModel < 0 || port.m_nModel >= MODEL_COUNT)
        return true;  // no model identified: nothing known to record
    bool bWritten = SetBootMarkers(port, MB_MARKER_PROGRAMMED);
    if (IsFlashProgModel(port.m_nModel)) {
        const uint16_t wChecksum = FlashCodeChecksum(image, port.m_nCodeWords, port.m_nModel);
        bWritten = port.WriteLoaderEEPROMByte(BYTE(wChecksum), MB_EE_CHECKSUM_LOW) && bWritten;
        bWritten = port.WriteLoaderEEPROMByte(BYTE(wChecksum >> 8), MB_EE_CHECKSUM_HIGH) && bWritten;
    }
    return port.StoreHardwareFlags(status) && bWritten;
}

// Out of the loader into the new code; a loader that needs all four repeats is not trusted.
bool StartProgrammedCode(CSerialPort& port, std::string* status, int bEELoader)
{
    port.LoaderMarker('y');
    bool bStarted = port.ExitLoader(status, bEELoader) != 0;
    int nRepeats = 0;
    while (!bStarted && nRepeats < kExitRepeats) {
        ++nRepeats;
        port.Delay(kExitRepeatDelayMs);
        port.ConnectLoader(status);
        bStarted = port.ExitLoader(status, bEELoader) != 0;
    }
    if (!bStarted || nRepeats == kExitRepeats)
        return false;
    port.Delay(kCodeStartDelayMs);
    return true;
}

int FailProgramming(CSerialPort& port, std::string* status, CProgCtrl* pProgress, int bEELoader)
{
    port.m_bNoWaitReads = 0;
    std::string strScratch;
    if (port.ReopenPort(&strScratch)) {
        port.SetPortTimeouts();
        port.ExitLoader(&strScratch, bEELoader);
        port.ClosePort();
    }
    *status = kFailedText;
    HideProgress(pProgress);
    return 0;
}

void ApplyNormalReads(CSerialPort& port)
{
    port.m_bNoWaitReads = 0;
    port.SetPortTimeouts();
}

// Erased, with the markers saying so until the last page is in; the port back to its line
// format and normal reads for the pages.
void EraseChip(CSerialPort& port)
{
    port.LoaderChipErase();
    port.LoaderEnterProgramming();
    SetBootMarkers(port, MB_MARKER_ERASED);
    port.ConfigurePort();
    ApplyNormalReads(port);
}

bool ProgramAndStart(CSerialPort& port, const CCatalogueImage& image, std::string* status, CProgCtrl* pProgress,
                     int bEELoader)
{
    const bool bProgrammed = ProgramMotherboardPages(port, image, pProgress);
    ApplyNormalReads(port);
    return bProgrammed && RecordProgrammedCode(port, image, status) && StartProgrammedCode(port, status, bEELoader) &&
           port.VerifyFlashCodeChecksum(status, bEELoader);
}
}  // namespace

int CSerialPort::ProgramMotherboardISP(std::string* status, CProgCtrl* pProgress, void* /*pExtra*/, int bEELoader)
{
    CTraceScope scope(*this, "CSerialPort::ProgramMotherboardISP");
    BuildLinkChecksumTable();
    if (!SetSerialNumber(status)) {
        ClosePort();
        return 0;
    }
    if (!SwitchLoaderSpeed(1, status))
        return 0;
    const CCatalogueImage image = PickMotherboardImage(*this, bEELoader);
    if (const char* pszRefusal = ChipRefusal(*this, image)) {
        *status = pszRefusal;
        ClosePort();
        return 0;
    }
    EraseChip(*this);
    StartProgress(pProgress, m_nCodeWords / MB_FLASH_PAGE_WORDS);
    *status = kProgrammingText;
    if (!ProgramAndStart(*this, image, status, pProgress, bEELoader))
        return FailProgramming(*this, status, pProgress, bEELoader);
    if (bEELoader) {
        *status = kEELoaderDoneText;
    } else {
        SetClockAfterStart(*this, kClockDelayMs);
        *status = kApplicationDoneText;
    }
    ClosePort();
    HideProgress(pProgress);
    return 1;
}
