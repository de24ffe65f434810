// The motherboard microcontroller's flash read back word by word through the ISP loader and
// compared with the image.
#include "controllers/MotherboardCode.h"
#include "controllers/MotherboardSignature.h"
#include "controllers/ProgressSteps.h"
#include "link/IspLoader.h"
#include "link/TraceScope.h"

namespace {
const char kNoBootText[] = "Error: VOV code failed to boot";
const char kExtendedAddressText[] = "Failed to set Mega2561 extended address";
const char kWordFailedText[] = "Verify failed";
const char kVerifiedText[] = "Verified OK.";
const char kFailedText[] = "Verify FAILED.";
constexpr int kWordReads = 3;
constexpr int kWordsPerBank = 0x10000;  // the extended address counts these
constexpr int kClockDelayMs = 200;

void PointAtWord(CSerialPort& port, int nWord)
{
    port.LoaderSetExtendedAddress(BYTE(nWord / kWordsPerBank));
    port.LoaderSetAddress(nWord % kWordsPerBank, LOADER_ADDRESS_VERIFY_MS);
}

// Up to three reads; one that brought nothing counts as a wrong value.
bool WordMatches(CSerialPort& port, int nWord, WORD expected)
{
    for (int nRead = 1; nRead <= kWordReads; ++nRead) {
        WORD value = 0;
        if (port.LoaderReadFlashWord(&value) && value == expected)
            return true;
        if (nRead < kWordReads)
            PointAtWord(port, nWord);
    }
    return false;
}

bool VerifyWords(CSerialPort& port, const CCatalogueImage& image, std::string* status, CProgCtrl* pProgress)
{
    int nBank = 0;
    for (int nWord = 0; nWord < port.m_nCodeWords; ++nWord) {
        if (nWord / kWordsPerBank != nBank) {
            nBank = nWord / kWordsPerBank;
            port.LoaderSetExtendedAddress(BYTE(nBank));
        }
        const bool bMatches = WordMatches(port, nWord, ImageWord(image, nWord));
        if (nWord % MB_FLASH_PAGE_WORDS == 0)
            SetProgress(pProgress, nWord / MB_FLASH_PAGE_WORDS);
        if (!bMatches) {
            *status = kWordFailedText;
            HideProgress(pProgress);
            return false;
        }
    }
    return true;
}

// The loader's session for reading: the serial number checked on the way, at the fast speed.
bool OpenVerification(CSerialPort& port, std::string* status)
{
    if (!port.ConnectLoader(status))
        return false;
    if (!port.SetSerialNumber(status)) {
        port.ClosePort();
        return false;
    }
    if (!port.SwitchLoaderSpeed(1, status))
        return false;
    port.LoaderMarker('x');
    port.LoaderEnterProgramming();
    return true;
}
// Flags stored and the code started; 1 only when every word matched as well.
int FinishVerification(CSerialPort& port, std::string* status, bool bVerified, int bEELoader)
{
    port.m_bNoWaitReads = 0;
    if (!port.IsPortOpen())
        port.ReopenPort(status);
    port.SetPortTimeouts();
    // Flags that did not take would leave the unit wrong behind a "Verified OK.".
    const bool bFlagsStored = port.StoreHardwareFlags(status) != 0;
    port.LoaderMarker('y');
    if (port.ExitLoader(status, bEELoader) && bVerified && bFlagsStored) {
        SetClockAfterStart(port, kClockDelayMs);
        *status = kVerifiedText;
        return 1;
    }
    *status = kFailedText;
    return 0;
}
}  // namespace

int CSerialPort::VerifyMotherboardISP(std::string* status, CProgCtrl* pProgress, void* /*pExtra*/, int bEELoader)
{
    CTraceScope scope(*this, "CSerialPort::VerifyMotherboardISP");
    if (m_nLoaderVersion == 0) {
        if (!ConnectLoader(status))
            return 0;
        if (!ExitLoader(status, bEELoader)) {
            *status = kNoBootText;
            return 0;
        }
    }
    const CCatalogueImage image = PickMotherboardImage(*this, bEELoader);
    if (!OpenVerification(*this, status))
        return 0;
    if (!CheckMotherboardSignature()) {
        *status = MB_SIGNATURE_REFUSED_TEXT;
        ClosePort();
        return 0;
    }
    StartProgress(pProgress, m_nCodeWords / MB_FLASH_PAGE_WORDS);
    m_bNoWaitReads = 1;
    SetPortTimeouts();
    if (!LoaderSetExtendedAddress(0)) {
        // Reads that do not wait would outlive this step in the next opening of the port.
        m_bNoWaitReads = 0;
        *status = kExtendedAddressText;
        ClosePort();
        HideProgress(pProgress);
        return 0;
    }
    const bool bVerified =
        LoaderSetAddress(0, LOADER_ADDRESS_VERIFY_MS) && VerifyWords(*this, image, status, pProgress);
    const int nResult = FinishVerification(*this, status, bVerified, bEELoader);
    ClosePort();
    HideProgress(pProgress);
    return nResult;
}
