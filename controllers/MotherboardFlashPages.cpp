// The motherboard microcontroller's flash written page by page through the ISP loader's
// page buffer.
#include "controllers/MotherboardFlashPages.h"

#include "controllers/ProgressSteps.h"
#include "link/IspLoader.h"

namespace {
constexpr int kLoadsPerPage = 8;
// 16 words a load, so 8 loads fill one 128-word page, each sending 32 bytes.
constexpr int kWordsPerLoad = MB_FLASH_PAGE_WORDS / kLoadsPerPage;
constexpr int kPageAttempts = 5;
constexpr int kLoadRetryDelayMs = 250;

// Words travel high byte first.
bool LoadWords(CSerialPort& port, const CCatalogueImage& image, int nFirstWord)
{
    BYTE abData[2 * kWordsPerLoad];
    for (int i = 0; i < kWordsPerLoad; ++i) {
        // Words past the image's end go as 0xFFFF, so a partly filled load is padded with erased
        // words.
        const WORD w = ImageWord(image, nFirstWord + i);
        abData[2 * i] = BYTE(w >> 8);
        abData[2 * i + 1] = BYTE(w);
    }
    return port.LoaderLoadPageWords(abData) != 0;
}

enum class EPageAttempt { Written, Failed, Again };

EPageAttempt TryPage(CSerialPort& port, const CCatalogueImage& image, int nPage, CProgCtrl* pProgress)
{
    const int nWord = nPage * MB_FLASH_PAGE_WORDS;
    // The extended address is the page's word address above bit 16. For example, page 600 starts
    // at word 76800 = 0x12C00, which is bank 1. The address inside the bank goes as 0, and the
    // full word address is sent with LoaderWritePage.
    if (!port.LoaderSetExtendedAddress(BYTE(nWord >> 16)) || !port.LoaderSetAddress(0, LOADER_ADDRESS_PROGRAM_MS))
        return EPageAttempt::Failed;
    for (int nLoad = 0; nLoad < kLoadsPerPage; ++nLoad) {
        if (!LoadWords(port, image, nWord + nLoad * kWordsPerLoad))
            return EPageAttempt::Again;
        // Progress is set to the page's index, repeated after each of its eight loads.
        SetProgress(pProgress, nPage);
    }
    return port.LoaderWritePage(nWord) ? EPageAttempt::Written : EPageAttempt::Failed;
}

// A lost page load starts the page again from its first word, four times at most.
bool ProgramPage(CSerialPort& port, const CCatalogueImage& image, int nPage, CProgCtrl* pProgress)
{
    for (int nAttempt = 1;; ++nAttempt) {
        switch (TryPage(port, image, nPage, pProgress)) {
        case EPageAttempt::Written:
            return true;
        case EPageAttempt::Failed:
            return false;
        case EPageAttempt::Again:
            break;
        }
        if (nAttempt == kPageAttempts)
            return false;
        // The wait and DrainInput run before the page starts over from its first load.
        port.Delay(kLoadRetryDelayMs);
        port.DrainInput(0);
    }
}
}  // namespace

bool ProgramMotherboardPages(CSerialPort& port, const CCatalogueImage& image, CProgCtrl* pProgress)
{
    // Only whole pages are written, m_nCodeWords / 128 of them. The first page that fails ends the
    // run.
    for (int nPage = 0; nPage < port.m_nCodeWords / MB_FLASH_PAGE_WORDS; ++nPage)
        if (!ProgramPage(port, image, nPage, pProgress))
            return false;
    return true;
}

