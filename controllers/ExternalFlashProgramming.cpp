// The motherboard external flash ("EEPROM") brought to the XFlash image through the debug
// interpreter or the EE loader at the loader speed: sectors compared by checksum, the ones
// that differ erased and rewritten, the directory page last.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "controllers/ExternalFlashChip.h"
#include "controllers/ProgressSteps.h"
#include "link/AskAndWait.h"
#include "link/SerialPort.h"
#include "link/TraceScope.h"
#include "processors/ImageCatalogue.h"

namespace {
const char kNotConnectedText[] = "Cannot connect to Vivora hardware. The EEPROM was not programmed.";
const char kNotRespondingText[] = "Ziduruzer T2v main processor not responding";
const char kSwitchFailedText[] = "Failed to switch to 115200 kbs";
const char kTooSmallText[] = "MB Xflash too small. Call technical support.";
const char kEraseFailedFormat[] = "Motherboard external flash erase failure '%c' at sector %u. Try again.";
const char kProgramFailedFormat[] = "Motherboard external flash programming failure '%c' at page %u. Try again.";
const char kDoneText[] = "EEPROM Programming Done.";
constexpr UINT kIdentifyTimeoutMs = 200;
constexpr int kIdentifyReplySize = 64;
constexpr int kIdentifyRetries = 3;
constexpr UINT kHoldTimeoutMs = 100;
constexpr UINT kEraseTimeoutMs = 20000;
constexpr int kEraseRetries = 2;
constexpr char kErasedToo = '1';  // some firmware answers an erase with this

std::string FailureText(const char* pszFormat, int nResult, int nWhere)
{
    char szText[128];
    std::snprintf(szText, sizeof szText, pszFormat, char(nResult), unsigned(nWhere));
    return szText;
}

bool SwitchToLoaderSpeed(CSerialPort& port, std::string* status)
{
    port.m_nSpeedIndex = port.m_nLoaderSpeedIndex;
    if (port.SwitchUnitLinkSpeed())
        return true;
    *status = kSwitchFailedText;
    return false;
}

// The application is quietened and taken into its debug interpreter; a programmer or an
// interpreter already there only needs the speed.
bool ReachDebugMode(CSerialPort& port, std::string* status)
{
    if (port.m_nPortState != PORT_STATE_APPLICATION)
        return port.m_nSpeedIndex == port.m_nLoaderSpeedIndex || SwitchToLoaderSpeed(port, status);
    if (!port.PowerOffZones()) {
        *status = kNotRespondingText;
        return false;
    }
    return SwitchToLoaderSpeed(port, status) && port.EnterDebugMode(status);
}

void BackToFirstSpeed(CSerialPort& port)
{
    if (port.m_nSpeedIndex == 0)
        return;
    port.m_nSpeedIndex = 0;
    port.SwitchUnitLinkSpeed();
}

void ApplyNoWaitReads(CSerialPort& port, bool bNoWait)
{
    port.m_bNoWaitReads = bNoWait ? 1 : 0;
    port.SetPortTimeouts();
}

// Steps from the image on; the image lives as long as this object.
class CXFlashProgramming {
public:
    CXFlashProgramming(CSerialPort& port, std::string* status, CProgCtrl* pProgress)
        : m_port(port), m_pStatus(status), m_pProgress(pProgress), m_abImage(XFLASH_IMAGE_BYTES)
    {
    }
    bool Program();

private:
    void CompareSectors();
    bool EraseMarked();
    bool ProgramMarked();
    bool ProgramPage(int nPage);
    int SectorLength(int nSector) const;

    CSerialPort& m_port;
    std::string* m_pStatus;
    CProgCtrl* m_pProgress;
    std::vector<BYTE> m_abImage;
    int m_nPageCount = 0;
    CXFlashGeometry m_geometry{};
    std::vector<bool> m_abMarked;
};

bool CXFlashProgramming::Program()
{
    m_port.BuildXFlashImage(&m_nPageCount, XFLASH_DATA_PAGES, m_abImage.data());
    const int nSectors =
        XFlashSectorsOf(AskUnit(m_port, "dei\n", kIdentifyTimeoutMs, kIdentifyReplySize, 0, kIdentifyRetries));
    if (nSectors == 0) {
        *m_pStatus = kTooSmallText;
        return false;
    }
    m_geometry = XFlashGeometry(nSectors);
    WaitUnit(m_port, "del0\n", kHoldTimeoutMs);
    ApplyNoWaitReads(m_port, true);
    StartProgress(m_pProgress, m_nPageCount);
    CompareSectors();
    // Any difference marks the last sector too, so an unmarked one means nothing differs.
    if (!m_abMarked[size_t(m_geometry.m_nLastSector)])
        return true;
    return EraseMarked() && ProgramMarked() && ProgramPage(XFLASH_DATA_PAGES);
}

int CXFlashProgramming::SectorLength(int nSector) const
{
    const int nOffset = nSector * m_geometry.m_nSectorBytes;
    return std::min(m_geometry.m_nSectorBytes, XFLASH_IMAGE_BYTES - nOffset);
}

void CXFlashProgramming::CompareSectors()
{
    const int nLast = m_geometry.m_nLastSector;
    m_abMarked.assign(size_t(nLast + 1), false);
    for (int nSector = 0; nSector <= nLast; ++nSector) {
        const int nOffset = nSector * m_geometry.m_nSectorBytes;
        const int nLength = SectorLength(nSector);
        uint32_t dwFlash = 0;
        if (!m_port.ReadEEPROMRangeChecksum(DWORD(nOffset), DWORD(nLength), &dwFlash) ||
            dwFlash != CSerialPort::LinkChecksum(m_abImage.data() + nOffset, nLength)) {
            m_abMarked[size_t(nSector)] = true;
            m_abMarked[size_t(nLast)] = true;
        }
    }
}

// The last sector first: the directory goes before anything it describes.
bool CXFlashProgramming::EraseMarked()
{
    for (int nSector = m_geometry.m_nLastSector; nSector >= 0; --nSector) {
        if (!m_abMarked[size_t(nSector)])
            continue;
        char szCommand[COMMAND_BUFFER_SIZE];
        const int nLength = CSerialPort::FormatCommand(szCommand, "ded%4.4x\n", unsigned(nSector));
        uint8_t abReply[3] = {};
        const int nResult =
            m_port.WriteAndReadBytes(szCommand, nLength, kEraseTimeoutMs, abReply, 2, kEraseRetries) ? abReply[0]
                                                                                                      : XFLASH_PAGE_NO_REPLY;
        if (nResult != XFLASH_PAGE_DONE && nResult != kErasedToo) {
            *m_pStatus = FailureText(kEraseFailedFormat, nResult, nSector);
            return false;
        }
    }
    return true;
}

// Pages past the image's own stay erased; the directory page is written on its own, last.
bool CXFlashProgramming::ProgramMarked()
{
    const int nPerSector = m_geometry.m_nPagesPerSector;
    const int nEnd = std::min(m_nPageCount, XFLASH_DATA_PAGES);
    for (int nSector = 0; nSector <= m_geometry.m_nLastSector; ++nSector) {
        const int nFirst = nSector * nPerSector;
        if (!m_abMarked[size_t(nSector)]) {
            SetProgress(m_pProgress, nFirst + nPerSector - 1);
            continue;
        }
        for (int nPage = nFirst; nPage < nFirst + nPerSector && nPage < nEnd; ++nPage) {
            if (!ProgramPage(nPage))
                return false;
            SetProgress(m_pProgress, nPage);
        }
    }
    return true;
}

bool CXFlashProgramming::ProgramPage(int nPage)
{
    const int nResult = m_port.ProgramEEPROMPage(nPage, m_abImage.data() + size_t(nPage) * XFLASH_PAGE_BYTES, 0);
    if (nResult == XFLASH_PAGE_DONE)
        return true;
    *m_pStatus = FailureText(kProgramFailedFormat, nResult, nPage);
    return false;
}

// Out of debug mode and back to the first speed. A debug interpreter that will not let go
// leaves its own message: no page failed.
bool LeaveProgramming(CSerialPort& port, std::string* status)
{
    ApplyNoWaitReads(port, false);
    WaitUnit(port, "del1\n", kHoldTimeoutMs);
    if (!port.ExitDebugMode(status))
        return false;
    BackToFirstSpeed(port);
    return true;
}

// The unit is given back its application where it can still be reached.
int CleanUp(CSerialPort& port, std::string* status, CProgCtrl* pProgress)
{
    port.m_bNoWaitReads = 0;
    if (port.ReopenPort(status)) {
        WaitUnit(port, "del1\n", kHoldTimeoutMs);
        port.ExitDebugMode(status);
        BackToFirstSpeed(port);
    }
    port.ClosePort();
    HideProgress(pProgress);
    return 0;
}
}  // namespace

int CSerialPort::ProgramEEPROM(std::string* status, CProgCtrl* pProgress)
{
    CTraceScope scope(*this, "CSerialPort::ProgramEEPROM");
    BuildLinkChecksumTable();
    if (!ReopenPort(status)) {
        *status = kNotConnectedText;
        return 0;
    }
    if (!ReachDebugMode(*this, status)) {
        ClosePort();
        return 0;
    }
    DrainInput(0);
    status->clear();
    bool bProgrammed = false;
    {
        CXFlashProgramming programming(*this, status, pProgress);
        bProgrammed = programming.Program();
    }
    if (!bProgrammed || !LeaveProgramming(*this, status))
        return CleanUp(*this, status, pProgress);
    ClosePort();
    *status = kDoneText;
    HideProgress(pProgress);
    return 1;
}
