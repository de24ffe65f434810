/*
 * Serves the boot loader's flash commands for the controller's two flashes: a lower-case letter
 * acts on the internal flash and its upper-case twin on the external one. A block is chosen with
 * "s"/"S", its data arrives in a "w"/"W" frame that waits in RAM, and "X" programs it. "f" erases
 * the selected block, "k" checksums it and "t" reports the selection. Erase, checksum and program
 * keep the controller busy for a time taken from the flash timings, and they answer only when that
 * time has passed, through ThisRun. The protection level, read at each start except "B", decides
 * which internal blocks erase and program accept.
 */
#include "sim/OkiFlashCommands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "link/LinkChecksum.h"
#include "sim/OkiController.h"
#include "sim/OkiFlashLayout.h"
#include "sim/Unit.h"
#include "sim/UnitTimings.h"

namespace {
constexpr const char* kDone = "\n";
constexpr const char* kRefusal = "!\n";
constexpr size_t kChecksumBytes = 4;
// The controller reads its flashes and runs the checksum table at a quarter microsecond a byte.
constexpr uint64_t kChecksumNsPerKiB = 256 * SIM_NS_PER_US;

// Indexed like the flashes: internal, external. Erased cells are not programmed again, so a
// mostly blank block programs quickly.
struct CFlashTiming {
    size_t m_nLargestBlock;  // what a frame for no selected block is read as
    uint64_t m_nEraseNs;     // the erase of any block, plus
    uint64_t m_nEraseNsPerKiB;
    uint64_t m_nProgramNsPerHalfWord;
};
// Row 0 is the internal flash and row 1 the external one, matching m_aFlash; the pointer
// difference into m_aFlash picks the row.
constexpr CFlashTiming g_aFlashTimings[] = {
    {OKI_BLOCK_BYTES, 20 * SIM_NS_PER_MS, 2500 * SIM_NS_PER_US, 20 * SIM_NS_PER_US},
    {65536, 150 * SIM_NS_PER_MS, 10 * SIM_NS_PER_MS, 6 * SIM_NS_PER_US},
};

// Reads the four bytes at nAt as a little-endian word: bytes 01 02 03 04 give 0x04030201.
uint32_t Little32(const std::string& str, size_t nAt)
{
    return uint32_t(BYTE(str[nAt])) | uint32_t(BYTE(str[nAt + 1])) << 8 | uint32_t(BYTE(str[nAt + 2])) << 16 |
           uint32_t(BYTE(str[nAt + 3])) << 24;
}

// "%2x" as the installer writes it: one or two hex digits, space-padded.
bool ParseBlockNumber(const std::string& str, int* pnBlock)
{
    // Leading spaces are skipped inside a two-character field. " f" and "0f" both give 15, while
    // "f" alone or two spaces are refused.
    const size_t nDigits = str.find_first_not_of(' ');
    if (str.size() != 2 || nDigits == std::string::npos ||
        str.find_first_not_of("0123456789abcdefABCDEF", nDigits) != std::string::npos)
        return false;
    *pnBlock = int(std::strtol(str.c_str() + nDigits, nullptr, 16));
    return true;
}

size_t NonBlankHalfWords(const std::string& strData)
{
    // Counts the 16-bit pairs that are not both 0xFF, the ones programming has to touch; a
    // trailing odd byte is not counted. For example, FF FF 00 FF counts 1.
    size_t n = 0;
    for (size_t i = 0; i + 1 < strData.size(); i += 2)
        n += BYTE(strData[i]) != 0xFF || BYTE(strData[i + 1]) != 0xFF;
    return n;
}
}  // namespace

const COkiFlashCommands::CFlashCommand COkiFlashCommands::s_aFlashCommands[] = {
    {'s', &COkiFlashCommands::Select},
    {'t', &COkiFlashCommands::Selection},
    {'k', &COkiFlashCommands::Checksum},
    {'f', &COkiFlashCommands::Erase},
};

COkiFlashCommands::COkiFlashCommands(COkiController& controller)
    : m_controller(controller), m_aFlash{{UM_OKI_INTERNAL_FLASH, -1}, {UM_OKI_EXTERNAL_FLASH, -1}}
{
}

bool COkiFlashCommands::OnCommand(const std::string& strCommand)
{
    // These whole commands are matched before the letter table. A "p" with any suffix is taken
    // here and refused by Unprotect unless it is exactly "p0".
    if (strCommand == "X") {
        Commit();
    } else if (strCommand == "Z") {
        Forget();
        m_controller.Reply(kDone);
    } else if (strCommand == "P") {
        // "P" reports the protection as its number, 0 to 3.
        m_controller.Reply(std::to_string(int(m_eProtection)) + "\n");
    } else if (strCommand[0] == 'p') {
        Unprotect(strCommand.substr(1));
    } else {
        return OnFlashCommand(strCommand);
    }
    return true;
}

bool COkiFlashCommands::OnFlashCommand(const std::string& strCommand)
{
    // The letter is lower-cased to find the handler, while its case picks the flash: "f" erases in
    // the internal flash, "F" in the external.
    const char cLetter = char(std::tolower(static_cast<unsigned char>(strCommand[0])));
    const auto it = std::find_if(std::begin(s_aFlashCommands), std::end(s_aFlashCommands),
                                 [cLetter](const CFlashCommand& command) { return command.m_cLetter == cLetter; });
    if (it == std::end(s_aFlashCommands))
        return false;
    CFlash& flash = m_aFlash[std::isupper(static_cast<unsigned char>(strCommand[0])) ? 1 : 0];
    (this->*it->m_pfnHandle)(flash, strCommand.substr(1));
    return true;
}

// A select the flash has no block for leaves none selected, so nothing is written by mistake.
void COkiFlashCommands::Select(CFlash& flash, const std::string& strArgument)
{
    COkiFlashArea area{};
    int nBlock = -1;
    // OkiBlockArea decides whether the number names a block of this flash. " 5" selects block 5,
    // while an unknown or unparsable number clears the selection.
    const bool bKnown = ParseBlockNumber(strArgument, &nBlock) && OkiBlockArea(flash.m_eMemory, nBlock, &area);
    flash.m_nSelected = bKnown ? nBlock : -1;
    m_controller.Reply(bKnown ? kDone : kRefusal);
}

void COkiFlashCommands::Selection(CFlash& flash, const std::string& strArgument)
{
    // Refused when anything follows the letter or nothing is selected. Block 10 is reported as "
    // a".
    if (!strArgument.empty() || flash.m_nSelected < 0) {
        m_controller.Reply(kRefusal);
        return;
    }
    char szAnswer[16];
    std::snprintf(szAnswer, sizeof szAnswer, "%2x\n", unsigned(flash.m_nSelected));
    m_controller.Reply(szAnswer);
}

void COkiFlashCommands::Checksum(CFlash& flash, const std::string& strArgument)
{
    COkiFlashArea area{};
    if (!strArgument.empty() || !OkiBlockArea(flash.m_eMemory, flash.m_nSelected, &area)) {
        m_controller.Reply(kRefusal);
        return;
    }
    BuildLinkChecksumTable();
    const BYTE* pContent = m_controller.Unit().Memories().Bytes(flash.m_eMemory).data() + area.m_nOffset;
    char szAnswer[16];
    std::snprintf(szAnswer, sizeof szAnswer, "%08x\n", unsigned(LinkChecksum(pContent, area.m_nBytes)));
    // The sum is computed now but held back until the read time has passed. A 64 KiB block keeps
    // the UART busy for 64 × 256 µs = 16.384 ms; the division floors, so a block under 1 KiB costs
    // nothing.
    const uint64_t nReadNs = area.m_nBytes / 1024 * kChecksumNsPerKiB;
    m_controller.BusyFor(nReadNs);
    m_controller.Unit().After(nReadNs, m_controller.ThisRun([this, strAnswer = std::string(szAnswer)] {
        m_controller.Reply(strAnswer);
    }));
}

void COkiFlashCommands::Erase(CFlash& flash, const std::string& strArgument)
{
    COkiFlashArea area{};
    // Refused when no known block is selected or the protection keeps the selected one.
    if (!strArgument.empty() || !OkiBlockArea(flash.m_eMemory, flash.m_nSelected, &area) ||
        !Writable(flash, flash.m_nSelected)) {
        m_controller.Reply(kRefusal);
        return;
    }
    const CFlashTiming& timing = g_aFlashTimings[&flash - m_aFlash];
    // For example, a 64 KiB external block takes 150 ms + 64 × 10 ms = 790 ms.
    const uint64_t nEraseNs = timing.m_nEraseNs + area.m_nBytes / 1024 * timing.m_nEraseNsPerKiB;
    m_controller.BusyFor(nEraseNs);
    // Erasing writes 0xFF over the whole block. The memory write spans the erase time, and its
    // completion sends the answer.
    m_controller.Unit().WriteMemory(flash.m_eMemory, area.m_nOffset, std::vector<BYTE>(area.m_nBytes, 0xFF), nEraseNs,
                                    false, m_controller.ThisRun([this] { m_controller.Reply(kDone); }));
}

int COkiFlashCommands::FrameFlash(const std::string& strHeader)
{
    // Maps the frame header to the flash index: "w" is 0, "W" is 1, anything else -1.
    if (strHeader == "w")
        return 0;
    return strHeader == "W" ? 1 : -1;
}

size_t COkiFlashCommands::FrameBytes(const std::string& strHeader) const
{
    const int nFlash = FrameFlash(strHeader);
    if (nFlash < 0)
        return 0;
    COkiFlashArea area{};
    const bool bSelected = OkiBlockArea(m_aFlash[nFlash].m_eMemory, m_aFlash[nFlash].m_nSelected, &area);
    // With no block selected, the frame is still read at the flash's largest block size so its
    // bytes come off the line; OnFrame then refuses it. For example, the external flash with
    // nothing selected takes 65536 + 4 bytes.
    return (bSelected ? area.m_nBytes : g_aFlashTimings[nFlash].m_nLargestBlock) + kChecksumBytes;
}

// The data waits in RAM for "X"; a frame that fails its checksum leaves nothing to program.
void COkiFlashCommands::OnFrame(const std::string& strHeader, const std::string& strData)
{
    // The controller passes only frames whose header FrameBytes accepts, so the index here is 0 or
    // 1.
    CFlash* pFlash = &m_aFlash[FrameFlash(strHeader)];
    COkiFlashArea area{};
    // Any earlier pending data is dropped first, so a refused frame leaves nothing for "X" to
    // program.
    m_pPendingFlash = nullptr;
    BuildLinkChecksumTable();
    // The frame must match the selected block's size plus the checksum, so a frame read at the
    // largest size for no selection fails here.
    if (!OkiBlockArea(pFlash->m_eMemory, pFlash->m_nSelected, &area) ||
        strData.size() != area.m_nBytes + kChecksumBytes ||
        LinkChecksum(reinterpret_cast<const BYTE*>(strData.data()), area.m_nBytes) !=
            Little32(strData, area.m_nBytes)) {
        m_controller.Reply(kRefusal);
        return;
    }
    m_strPending = strData.substr(0, area.m_nBytes);
    m_pPendingFlash = pFlash;
    // The block is remembered here, so an "s" between the frame and "X" does not move where the
    // data goes.
    m_nPendingBlock = pFlash->m_nSelected;
    m_controller.Reply(kDone);
}

void COkiFlashCommands::Commit()
{
    CFlash* pFlash = m_pPendingFlash;
    // Any "X" consumes the pending data, refused or not, so a second "X" is refused.
    m_pPendingFlash = nullptr;
    COkiFlashArea area{};
    // Protection is checked when "X" arrives, so a "p0" sent between the frame and "X" still
    // counts.
    if (pFlash == nullptr || !Writable(*pFlash, m_nPendingBlock) ||
        !OkiBlockArea(pFlash->m_eMemory, m_nPendingBlock, &area))
        m_controller.Reply(kRefusal);
    else
        Program(*pFlash, area);
}

// NOR cells only go from 1 to 0: a block not erased first does not read back as sent, and
// then the loader says so.
void COkiFlashCommands::Program(const CFlash& flash, const COkiFlashArea& area)
{
    const EUnitMemory eMemory = flash.m_eMemory;
    const auto itCells = m_controller.Unit().Memories().Bytes(eMemory).begin() + std::ptrdiff_t(area.m_nOffset);
    std::vector<BYTE> abCells(itCells, itCells + std::ptrdiff_t(area.m_nBytes));
    // Programming ANDs the new data into the current cells. A cell holding 0xF0 given 0x0F ends as
    // 0x00, and the read-back below then fails.
    for (size_t i = 0; i < abCells.size(); ++i)
        abCells[i] &= BYTE(m_strPending[i]);
    // Only non-blank half-words cost time: 100 of them on the internal flash take 100 × 20 µs = 2
    // ms.
    const uint64_t nProgramNs =
        NonBlankHalfWords(m_strPending) * g_aFlashTimings[&flash - m_aFlash].m_nProgramNsPerHalfWord;
    m_controller.BusyFor(nProgramNs);
    m_controller.Unit().WriteMemory(
        eMemory, area.m_nOffset, abCells, nProgramNs, false,
        m_controller.ThisRun([this, eMemory, area, strData = m_strPending] {
            // The check uses the data captured with the callback, since m_strPending may have been
            // replaced by the time the write completes.
            const BYTE* pCells = m_controller.Unit().Memories().Bytes(eMemory).data() + area.m_nOffset;
            const bool bReadsBack =
                std::equal(strData.begin(), strData.end(), pCells, [](char c, BYTE b) { return BYTE(c) == b; });
            m_controller.Reply(bReadsBack ? kDone : kRefusal);
        }));
}

void COkiFlashCommands::Forget()
{
    // Clears both selections and any pending data, but leaves the protection as it is.
    for (CFlash& flash : m_aFlash)
        flash.m_nSelected = -1;
    m_pPendingFlash = nullptr;
}

// "p0" lifts the application blocks' protection; a flash protected whole stays so.
void COkiFlashCommands::Unprotect(const std::string& strArgument)
{
    // Anything but exactly "p0" is refused, as is any lift once the whole flash is protected. At
    // levels 0 and 3, "p0" is accepted and changes nothing.
    if (strArgument != "0" || m_eProtection == OKI_PROTECT_ALL) {
        m_controller.Reply(kRefusal);
        return;
    }
    if (m_eProtection == OKI_PROTECT_BLOCKS)
        m_eProtection = OKI_PROTECT_LOADER;
    m_controller.Reply(kDone);
}

// The external flash has no protection of its own.
bool COkiFlashCommands::Writable(const CFlash& flash, int nBlock) const
{
    // At level 3 only blocks from OKI_INTERNAL_LOADER_BLOCKS upward are writable; at levels 1 and
    // 2 no internal block is.
    if (flash.m_eMemory == UM_OKI_EXTERNAL_FLASH || m_eProtection == OKI_PROTECT_NONE)
        return true;
    return m_eProtection == OKI_PROTECT_LOADER && nBlock >= OKI_INTERNAL_LOADER_BLOCKS;
}

// The protection is the internal boot loader's doing at each start of the controller; the
// new boot loader inherits it.
void COkiFlashCommands::OnStart(EOkiStart eStart)
{
    // A "B" start keeps the level the running loader had, including any "p0". Power and reset
    // starts read it again from the memories, and every start forgets selections and pending data.
    if (eStart != OKI_START_NEW_LOADER)
        m_eProtection = OkiProtectionSetting(m_controller.Unit().Memories());
    Forget();
}
