#include "sim/DspModule.h"

#include <algorithm>
#include <limits>

#include "link/LinkChecksum.h"
#include "sim/DspFlash.h"
#include "sim/Unit.h"
#include "sim/UnitTimings.h"

namespace {
constexpr uint32_t kOperationRead = 0x8;
constexpr uint32_t kOperationWrite = 0xC;
constexpr uint32_t kRegisterSpaceCode = 0x1;  // X:$FFxxxx, the low address in the operation word
constexpr uint32_t kFirstSpaceCode = 0x4;
constexpr uint32_t kRegisterPage = 0xFF0000;
constexpr uint32_t kIdRegister = 0xFFFFF5;
constexpr uint32_t kRomVersionAddress = 0xFF1003;

// The host command vector, P:$48: the entry of the routine to run, then the status word it
// runs with; writing the second word raises the host command.
constexpr uint32_t kHostCommandVector = 0x48;
// The flash routines' parameter block in X RAM: each sets its done word to 1 when finished.
constexpr uint32_t kEraseDone = 0x100;
constexpr uint32_t kProgramDone = 0x101;
constexpr uint32_t kProgramAddress = 0x102;
constexpr uint32_t kProgramCount = 0x103;
constexpr uint32_t kStagingBuffer = 0x1000;
constexpr uint32_t kStagingWords = 2048;

// The flash chip: a chip erase, and a 24-bit word as three byte programs.
constexpr uint64_t kFlashEraseNs = 1500 * SIM_NS_PER_MS;
constexpr uint64_t kFlashWordNs = 30 * SIM_NS_PER_US;

// Space codes from 4 name the memory spaces.
bool SpaceOfCode(uint32_t dwCode, int* pnSpace)
{
    if (dwCode < kFirstSpaceCode || dwCode >= kFirstSpaceCode + DSP_SPACES)
        return false;
    *pnSpace = int(dwCode - kFirstSpaceCode);
    return true;
}
}  // namespace

const CDspModule::CChip CDspModule::s_aChips[] = {
    {3, 2, 0x720, 0x300105},  // dual DSP56720
    {2, 1, 0x367, 0x2F0206},  // DSP56367
};

// Reads elsewhere in a space find no memory; the ROM and the registers are modelled only
// where they are read: the version word and the ID register, the rest reads as 0.
const CDspModule::CRegion CDspModule::s_aRegions[] = {
    {DSP_SPACE_P, 0x000000, 0x004000, DR_RAM},
    {DSP_SPACE_P, 0xFF0000, 0xFF2000, DR_ROM},
    {DSP_SPACE_X, 0x000000, 0x008000, DR_RAM},
    {DSP_SPACE_X, DSP_FLASH_START, DSP_FLASH_START + DSP_FLASH_WORDS, DR_FLASH},
    {DSP_SPACE_X, 0xFFFF80, 0x1000000, DR_REGISTERS},
    {DSP_SPACE_Y, 0x000000, 0x008000, DR_RAM},
};

const CDspModule::COperation CDspModule::s_aOperations[] = {
    {kOperationRead, &CDspModule::ReadCommand},
    {kOperationWrite, &CDspModule::WriteCommand},
};

// The monitor's own flash routines; an entry with no routine behind it runs nothing, so no
// done word ever comes.
const CDspModule::CRoutine CDspModule::s_aRoutines[] = {
    {0x400, &CDspModule::EraseFlash},
    {0x500, &CDspModule::ProgramFlash},
};

CDspModule::CDspModule(CUnit& unit) : m_unit(unit), m_nUpAtNs(std::numeric_limits<uint64_t>::max())
{
    PowerUp();
}

const CDspModule::CChip* CDspModule::Chip() const
{
    const int nKind = m_unit.Memories().At(UM_HARDWARE, UNIT_HW_DSP_KIND);
    auto it = std::find_if(std::begin(s_aChips), std::end(s_aChips),
                           [nKind](const CChip& chip) { return chip.m_nKind == nKind; });
    return it == std::end(s_aChips) ? nullptr : it;
}

// RAM comes up cleared in this model; a routine under way died with the supply.
void CDspModule::PowerUp()
{
    for (CCore& core : m_aCores)
        for (const CRegion& region : s_aRegions)
            if (region.m_eRegion == DR_RAM)
                core.m_aadwRam[size_t(region.m_nSpace)].assign(region.m_dwEnd - region.m_dwFirst, 0);
    m_bRoutineRunning = false;
}

bool CDspModule::Answers(int nCore)
{
    const CChip* pChip = Chip();
    const CUnitPower& power = m_unit.Power();
    if (pChip == nullptr || nCore < 0 || nCore >= pChip->m_nCores || power.State(m_unit.Now()) != CUnitPower::UP)
        return false;
    if (power.UpAtNs() != m_nUpAtNs) {
        m_nUpAtNs = power.UpAtNs();
        PowerUp();
    }
    return true;
}

uint32_t CDspModule::Execute(int nCore, const std::vector<uint32_t>& adwWords)
{
    if (adwWords.empty())
        return DSP_ERROR_FORM;
    for (const COperation& operation : s_aOperations)
        if (operation.m_dwCode == adwWords[0] >> 20)
            return (this->*operation.m_pfnRun)(m_aCores[size_t(nCore)], adwWords);
    return DSP_ERROR_OPERATION;
}

bool CDspModule::Checksum(int nCore, int nSpace, uint32_t dwAddress, uint32_t dwCount, uint32_t* pdwSum)
{
    if (nSpace < 0 || nSpace >= DSP_SPACES) {
        *pdwSum = DSP_ERROR_FORM;
        return false;
    }
    // The core sums within one memory; a range running out of it is refused before a word is read.
    const CRegion* pRegion = Locate(nSpace, dwAddress);
    if (dwCount != 0 && (pRegion == nullptr || Locate(nSpace, dwAddress + dwCount - 1) != pRegion)) {
        *pdwSum = DSP_ERROR_ADDRESS;
        return false;
    }
    std::vector<BYTE> abBytes;
    abBytes.reserve(size_t(dwCount) * 4);
    for (uint32_t i = 0; i < dwCount; ++i) {
        uint32_t dw = 0;
        Read(m_aCores[size_t(nCore)], nSpace, dwAddress + i, &dw);
        for (int nByte = 0; nByte < 4; ++nByte)
            abBytes.push_back(BYTE(dw >> (8 * nByte)));
    }
    BuildLinkChecksumTable();
    *pdwSum = LinkChecksum(abBytes.data(), abBytes.size());
    return true;
}

const CDspModule::CRegion* CDspModule::Locate(int nSpace, uint32_t dwAddress)
{
    for (const CRegion& region : s_aRegions)
        if (region.m_nSpace == nSpace && dwAddress >= region.m_dwFirst && dwAddress < region.m_dwEnd)
            return &region;
    return nullptr;
}

bool CDspModule::Read(CCore& core, int nSpace, uint32_t dwAddress, uint32_t* pdw) const
{
    const CRegion* pRegion = Locate(nSpace, dwAddress);
    if (pRegion == nullptr)
        return false;
    switch (pRegion->m_eRegion) {
    case DR_RAM: *pdw = core.m_aadwRam[size_t(nSpace)][dwAddress - pRegion->m_dwFirst]; break;
    case DR_FLASH: *pdw = DspFlashWord(m_unit.Memories(), dwAddress); break;
    case DR_ROM: *pdw = dwAddress == kRomVersionAddress ? Chip()->m_dwRomVersion : 0; break;
    case DR_REGISTERS: *pdw = dwAddress == kIdRegister ? Chip()->m_dwId : 0; break;
    }
    return true;
}

// "8S0001 address placeholder", or "81llll placeholder" for the register X:$FFllll.
uint32_t CDspModule::ReadCommand(CCore& core, const std::vector<uint32_t>& adwWords)
{
    const uint32_t dwSpaceCode = adwWords[0] >> 16 & 0xF;
    const uint32_t dwField = adwWords[0] & 0xFFFF;
    int nSpace = DSP_SPACE_X;
    uint32_t dwAddress = 0;
    if (dwSpaceCode == kRegisterSpaceCode && adwWords.size() == 2)
        dwAddress = kRegisterPage | dwField;
    else if (SpaceOfCode(dwSpaceCode, &nSpace) && dwField == 1 && adwWords.size() == 3)
        dwAddress = adwWords[1];
    else
        return DSP_ERROR_FORM;
    uint32_t dw = 0;
    return Read(core, nSpace, dwAddress, &dw) ? dw : DSP_ERROR_ADDRESS;
}

// "cS000n address w0 .. wn-1". Only RAM keeps what is written: the flash chip ignores bus
// writes without its command sequence, the ROM cannot change, and no register written here
// does anything the installer would see. Nothing is written when any word has no memory.
uint32_t CDspModule::WriteCommand(CCore& core, const std::vector<uint32_t>& adwWords)
{
    int nSpace = DSP_SPACE_X;
    const uint32_t dwCount = adwWords[0] & 0xFFFF;
    if (!SpaceOfCode(adwWords[0] >> 16 & 0xF, &nSpace) || dwCount == 0 || adwWords.size() != dwCount + 2)
        return DSP_ERROR_FORM;
    const uint32_t dwAddress = adwWords[1];
    for (uint32_t i = 0; i < dwCount; ++i)
        if (Locate(nSpace, dwAddress + i) == nullptr)
            return DSP_ERROR_ADDRESS;
    for (uint32_t i = 0; i < dwCount; ++i) {
        const CRegion* pRegion = Locate(nSpace, dwAddress + i);
        if (pRegion->m_eRegion == DR_RAM)
            core.m_aadwRam[size_t(nSpace)][dwAddress + i - pRegion->m_dwFirst] = adwWords[2 + i];
    }
    const uint32_t dwRaising = kHostCommandVector + 1;
    if (nSpace == DSP_SPACE_P && dwAddress <= dwRaising && dwRaising < dwAddress + dwCount)
        RaiseHostCommand(core);
    return adwWords[adwWords.size() - 2];
}

void CDspModule::RaiseHostCommand(CCore& core)
{
    if (m_bRoutineRunning)
        return;
    const uint32_t dwEntry = core.m_aadwRam[DSP_SPACE_P][kHostCommandVector];
    for (const CRoutine& routine : s_aRoutines)
        if (routine.m_dwEntry == dwEntry)
            (this->*routine.m_pfnRun)(core);
}

void CDspModule::EraseFlash(CCore& core)
{
    RunOnFlash(core, DSP_FLASH_START, std::vector<uint32_t>(DSP_FLASH_WORDS, DSP_BLANK_WORD), kFlashEraseNs,
               kEraseDone);
}

// Copies the staging buffer into the flash, which can only clear bits: words not erased
// before keep some of their old zeros. A block that does not fit the buffer or the flash
// ends the routine at once with the error word for its done word.
void CDspModule::ProgramFlash(CCore& core)
{
    std::vector<uint32_t>& adwX = core.m_aadwRam[DSP_SPACE_X];
    const uint32_t dwAddress = adwX[kProgramAddress];
    const uint32_t dwCount = adwX[kProgramCount];
    if (dwCount == 0 || dwCount > kStagingWords || !IsDspFlashAddress(dwAddress) ||
        !IsDspFlashAddress(dwAddress + dwCount - 1)) {
        adwX[kProgramDone] = DSP_ERROR_ADDRESS;
        return;
    }
    std::vector<uint32_t> adwWords(dwCount);
    for (uint32_t i = 0; i < dwCount; ++i)
        adwWords[i] = DspFlashWord(m_unit.Memories(), dwAddress + i) & adwX[kStagingBuffer + i];
    RunOnFlash(core, dwAddress, adwWords, dwCount * kFlashWordNs, kProgramDone);
}

// The flash chip works on by itself while the monitor keeps answering the host; reads of
// the flash meanwhile see what it held before. A power cut leaves the words reached so far.
void CDspModule::RunOnFlash(CCore& core, uint32_t dwAddress, const std::vector<uint32_t>& adwWords,
                            uint64_t nDurationNs, uint32_t dwDoneFlag)
{
    m_bRoutineRunning = true;
    m_unit.WriteMemory(UM_DSP_FLASH, DspFlashOffset(dwAddress), DspFlashBytes(adwWords), nDurationNs, false,
                       [this, &core, dwDoneFlag, nUpAt = m_nUpAtNs] {
                           if (m_unit.Power().State(m_unit.Now()) != CUnitPower::UP || m_unit.Power().UpAtNs() != nUpAt)
                               return;
                           core.m_aadwRam[DSP_SPACE_X][dwDoneFlag] = 1;
                           m_bRoutineRunning = false;
                       });
}
