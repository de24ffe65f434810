#include "sim/VideoProcessor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "link/LinkChecksum.h"
#include "link/SerialPort.h"
#include "processors/ImageCatalogue.h"
#include "processors/VideoFlash.h"
#include "sim/OkiController.h"
#include "sim/Unit.h"
#include "sim/UnitTimings.h"

namespace {
constexpr const char* kDone = "\n";
constexpr const char* kRefusal = "!\n";
constexpr size_t kChecksumBytes = 4;
constexpr size_t kRamBytes = 64 * 1024;
// The loader buffers one slice at most.
constexpr size_t kLongestLoad = VIDEO_SLICE_BYTES;
constexpr size_t kFieldChars = 8;
constexpr size_t kFlashSectorBytes = 64 * 1024;
// The processor's reset from "j": its PLL and boot ROM.
constexpr uint64_t kResetNs = 1200 * SIM_NS_PER_MS;
// Any chunk: the loader's copy over the host bus and the programmer's own checks.
constexpr uint64_t kStoreNs = 30 * SIM_NS_PER_MS;
constexpr uint64_t kStoreNsPerKiB = 250 * SIM_NS_PER_US;
constexpr uint64_t kSectorEraseNs = 700 * SIM_NS_PER_MS;
// Erased cells are not programmed again, so a blank stretch is quick.
constexpr uint64_t kProgramNsPerByte = 6 * SIM_NS_PER_US;
constexpr uint64_t kChecksumNs = 300 * SIM_NS_PER_US;

// "%8x" as the installer writes it: eight characters, spaces then hex digits.
bool ParseField(const std::string& str, size_t* pnValue)
{
    const size_t nDigits = str.find_first_not_of(' ');
    if (str.size() != kFieldChars || nDigits == std::string::npos ||
        str.find_first_not_of("0123456789abcdefABCDEF", nDigits) != std::string::npos)
        return false;
    *pnValue = size_t(std::strtoul(str.c_str() + nDigits, nullptr, 16));
    return true;
}

// The length a frame header announces; 0 when it is not a U frame.
size_t FrameLength(const std::string& strHeader)
{
    size_t nLength = 0;
    if (strHeader.empty() || strHeader[0] != 'U' || !ParseField(strHeader.substr(1), &nLength) ||
        nLength > kLongestLoad)
        return 0;
    return nLength;
}

bool ChecksumHolds(const std::string& strData, size_t nLength)
{
    BuildLinkChecksumTable();
    BYTE abSum[kChecksumBytes];
    CSerialPort::PutU32LE(abSum, LinkChecksum(reinterpret_cast<const BYTE*>(strData.data()), nLength));
    return std::memcmp(abSum, strData.data() + nLength, kChecksumBytes) == 0;
}

size_t NonBlankBytes(const std::string& strData)
{
    return size_t(std::count_if(strData.begin(), strData.end(), [](char c) { return BYTE(c) != 0xFF; }));
}

std::string ResultLine(unsigned nCode)
{
    char szLine[16];
    std::snprintf(szLine, sizeof szLine, "%8x\n", nCode);
    return szLine;
}
}  // namespace

const CLineCommand<CVideoProcessor> CVideoProcessor::s_aCommands[] = {
    {"L", true, &CVideoProcessor::Length},      {"G", true, &CVideoProcessor::BootMode},
    {"j", false, &CVideoProcessor::Reset},      {"z", true, &CVideoProcessor::StartRam},
    {"Y", true, &CVideoProcessor::StartFlash},  {"v7", true, &CVideoProcessor::BlockChecksum},
};

CVideoProcessor::CVideoProcessor(COkiController& controller) : m_controller(controller) {}

bool CVideoProcessor::OnCommand(const std::string& strCommand)
{
    return DispatchLine(*this, s_aCommands, strCommand);
}

// A new announcement drops whatever load came before it, unless that one is being stored.
void CVideoProcessor::Length(const std::string& strArgument)
{
    if (m_bStoring) {
        m_controller.Reply(kRefusal);
        return;
    }
    ForgetLoad();
    size_t nLength = 0;
    if (!ParseField(strArgument, &nLength) || nLength == 0 || nLength > kLongestLoad) {
        m_controller.Reply(kRefusal);
        return;
    }
    m_nLength = nLength;
    m_controller.Reply(kDone);
}

void CVideoProcessor::BootMode(const std::string& strArgument)
{
    m_controller.Reply(strArgument == "0" || strArgument == "1" ? kDone : kRefusal);
}

void CVideoProcessor::Reset(const std::string& /*strArgument*/)
{
    if (m_bStoring) {
        m_controller.Reply(kRefusal);
        return;
    }
    m_bProgrammerRuns = false;
    m_controller.BusyFor(kResetNs);
    m_controller.Unit().After(kResetNs, m_controller.ThisRun([this] { m_controller.Reply(kDone); }));
}

size_t CVideoProcessor::FrameBytes(const std::string& strHeader) const
{
    const size_t nLength = FrameLength(strHeader);
    return nLength == 0 ? 0 : nLength + kChecksumBytes;
}

// Data past the announced length, or sent while the last chunk is still being stored, is refused.
void CVideoProcessor::OnFrame(const std::string& strHeader, const std::string& strData)
{
    const size_t nLength = FrameLength(strHeader);
    if (m_nLength == 0 || m_bStoring || nLength > m_nLength - m_strReceived.size() ||
        strData.size() != nLength + kChecksumBytes || !ChecksumHolds(strData, nLength)) {
        m_controller.Reply(kRefusal);
        return;
    }
    m_strReceived += strData.substr(0, nLength);
    m_controller.Reply(kDone);
    if (m_eTarget != LOAD_NOT_STARTED)
        StoreReceived();
}

bool CVideoProcessor::TakeStart(const std::string& strArgument, size_t nSpace, size_t* pnAddress)
{
    return m_eTarget == LOAD_NOT_STARTED && !m_bStoring && !m_strReceived.empty() &&
           ParseField(strArgument, pnAddress) && *pnAddress <= nSpace && m_nLength <= nSpace - *pnAddress;
}

void CVideoProcessor::StartRam(const std::string& strArgument)
{
    if (!TakeStart(strArgument, kRamBytes, &m_nAddress)) {
        m_controller.Reply(kRefusal);
        return;
    }
    m_bProgrammerRuns = false;
    m_eTarget = LOAD_TO_RAM;
    m_controller.Reply(kDone);
    StoreReceived();
}

// Only the programmer writes the flash; it erases the slice's sectors before the first chunk.
void CVideoProcessor::StartFlash(const std::string& strArgument)
{
    const size_t nFlashBytes = m_controller.Unit().Memories().Bytes(UM_VIDEO_FLASH).size();
    if (!m_bProgrammerRuns || !TakeStart(strArgument, nFlashBytes, &m_nAddress) ||
        m_nAddress % kFlashSectorBytes != 0) {
        m_controller.Reply(kRefusal);
        return;
    }
    m_eTarget = LOAD_TO_FLASH;
    m_controller.Reply(kDone);
    const size_t nSectors = (m_nLength + kFlashSectorBytes - 1) / kFlashSectorBytes;
    const size_t nErased = std::min(nSectors * kFlashSectorBytes, nFlashBytes - m_nAddress);
    m_bStoring = true;
    m_controller.Unit().WriteMemory(UM_VIDEO_FLASH, m_nAddress, std::vector<BYTE>(nErased, 0xFF),
                                    nSectors * kSectorEraseNs, false, m_controller.ThisRun([this] {
                                        m_bStoring = false;
                                        StoreReceived();
                                    }));
}

// What came since the last store goes to RAM or flash; then the loader answers.
void CVideoProcessor::StoreReceived()
{
    const size_t nReceived = m_strReceived.size();
    const std::string strChunk = m_strReceived.substr(m_nStored);
    const size_t nAt = m_nAddress + m_nStored;
    uint64_t nStoreNs = kStoreNs + strChunk.size() / 1024 * kStoreNsPerKiB;
    m_bStoring = true;
    if (m_eTarget == LOAD_TO_RAM) {
        m_controller.Unit().After(nStoreNs, m_controller.ThisRun([this, nReceived] { Stored(nReceived); }));
        return;
    }
    // NOR cells only go from 1 to 0.
    const auto itCells = m_controller.Unit().Memories().Bytes(UM_VIDEO_FLASH).begin() + std::ptrdiff_t(nAt);
    std::vector<BYTE> abCells(itCells, itCells + std::ptrdiff_t(strChunk.size()));
    for (size_t i = 0; i < abCells.size(); ++i)
        abCells[i] &= BYTE(strChunk[i]);
    nStoreNs += NonBlankBytes(strChunk) * kProgramNsPerByte;
    m_controller.Unit().WriteMemory(UM_VIDEO_FLASH, nAt, abCells, nStoreNs, false,
                                    m_controller.ThisRun([this, nReceived] { Stored(nReceived); }));
}

void CVideoProcessor::Stored(size_t nReceived)
{
    m_bStoring = false;
    m_nStored = nReceived;
    if (m_nStored < m_nLength) {
        m_controller.Reply("n\n");
        return;
    }
    const unsigned nResult = LoadResult();
    if (m_eTarget == LOAD_TO_RAM)
        m_bProgrammerRuns = nResult == VIDEO_RESULT_OK;
    ForgetLoad();
    m_controller.Reply("X\n" + ResultLine(nResult));
}

// The boot ROM runs nothing but the programmer this release was built with, from its address.
unsigned CVideoProcessor::LoadResult() const
{
    auto holds = [this](const BYTE* pBytes) {
        return std::equal(m_strReceived.begin(), m_strReceived.end(), pBytes,
                          [](char c, BYTE b) { return BYTE(c) == b; });
    };
    if (m_eTarget == LOAD_TO_FLASH) {
        const BYTE* pCells = m_controller.Unit().Memories().Bytes(UM_VIDEO_FLASH).data() + m_nAddress;
        return holds(pCells) ? VIDEO_RESULT_OK : VIDEO_RESULT_FLASH_MISMATCH;
    }
    const CCatalogueImage programmer = CatalogueImage(IMG_VIDEO_RAM_CODE);
    const bool bGenuine = m_nAddress == VIDEO_PROGRAMMER_ADDRESS &&
                          m_nLength == size_t(programmer.m_nLength) && holds(programmer.m_pData);
    return bGenuine ? VIDEO_RESULT_OK : VIDEO_RESULT_PROGRAMMER_REFUSED;
}

void CVideoProcessor::BlockChecksum(const std::string& strArgument)
{
    const std::vector<BYTE>& abFlash = m_controller.Unit().Memories().Bytes(UM_VIDEO_FLASH);
    size_t nAddress = 0;
    if (m_bStoring || !ParseField(strArgument, &nAddress) || nAddress > abFlash.size() - VIDEO_BLOCK_BYTES) {
        m_controller.Reply(kRefusal);
        return;
    }
    char szAnswer[16];
    std::snprintf(szAnswer, sizeof szAnswer, "%04x\n",
                  unsigned(VideoBlockChecksum(abFlash.data() + nAddress, VIDEO_BLOCK_BYTES, 0)));
    m_controller.BusyFor(kChecksumNs);
    m_controller.Unit().After(kChecksumNs, m_controller.ThisRun([this, strAnswer = std::string(szAnswer)] {
        m_controller.Reply(strAnswer);
    }));
}

void CVideoProcessor::ForgetLoad()
{
    m_eTarget = LOAD_NOT_STARTED;
    m_nLength = 0;
    m_strReceived.clear();
    m_nStored = 0;
}

// The loader's buffer goes with any start of the controller; the processor itself is reset
// with the board (power or the reset line), not when the new boot loader is started.
void CVideoProcessor::OnStart(EOkiStart eStart)
{
    ForgetLoad();
    m_bStoring = false;
    if (eStart != OKI_START_NEW_LOADER)
        m_bProgrammerRuns = false;
}
