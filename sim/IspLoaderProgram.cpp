#include "sim/IspLoaderProgram.h"

#include <algorithm>

#include "sim/Unit.h"
#include "sim/UnitTimings.h"

namespace {
// Loaders from version 3.00 run on the 9.216 MHz board, older ones on 3.6864 MHz; both
// start with the divisor that gives 19200 bit/s.
constexpr int kFastBoardVersion = 300;
constexpr uint32_t kFastBoardHz = 9216000;
constexpr uint32_t kSlowBoardHz = 3686400;
constexpr DWORD kStartBaud = 19200;
constexpr size_t kPageWords = 128;
constexpr size_t kPageBytes = 2 * kPageWords;
// The chip's signature bytes, last first: an ATmega2561 on the 3.xx boards, an ATmega103 on
// the older ones.
constexpr BYTE kSignature2561[3] = {0x02, 0x98, 0x1E};
constexpr BYTE kSignature103[3] = {0x01, 0x97, 0x1E};
constexpr BYTE kEesaveBit = 0x08;  // high fuse: programmed (0) keeps the EEPROM through a chip erase
// The FLASH Prog boards (models 8 and 12) erase page by page.
constexpr uint64_t kPagewiseEraseNs = 4000 * SIM_NS_PER_MS;

bool ErasesPagewise(int nModel)
{
    return nModel == 8 || nModel == 12;
}
}  // namespace

const CIspLoader::CCommand CIspLoader::s_aCommands[] = {
    {'S', 0, 0, false, &CIspLoader::Banner},
    {'V', 0, 0, false, &CIspLoader::Version},
    {'h', 1, 200, false, &CIspLoader::SetBaudDivisor},
    {'X', 0, 0, false, &CIspLoader::Leave},
    {'P', 0, 0, false, &CIspLoader::EnterProgramming},
    {'s', 0, 0, false, &CIspLoader::Signature},
    {'F', 0, 0, false, &CIspLoader::ReadFuse},
    {'f', 1, 0, true, &CIspLoader::WriteFuse},
    {'G', 0, 300, false, &CIspLoader::ReadFuse},
    {'g', 1, 300, true, &CIspLoader::WriteFuse},
    {'J', 0, 300, false, &CIspLoader::ReadFuse},
    {'j', 1, 300, true, &CIspLoader::WriteFuse},
    {'e', 0, 0, true, &CIspLoader::ChipErase},
    {'a', 2, 0, false, &CIspLoader::SetAddress},
    {'n', 1, 0, false, &CIspLoader::SetExtendedAddress},
    {'C', COUNTED_ARGUMENT, 0, true, &CIspLoader::LoadPageBuffer},
    {'m', 2, 0, true, &CIspLoader::WritePage},
    {'R', 0, 0, false, &CIspLoader::ReadFlashWord},
    {'D', 0, 0, false, &CIspLoader::ReadEeprom},
    {'d', 1, 0, true, &CIspLoader::WriteEeprom},
    {'x', 0, 0, false, &CIspLoader::Marker},
    {'y', 0, 0, false, &CIspLoader::Marker},
};

void CIspLoader::Start()
{
    m_pCommand = nullptr;
    m_strArguments.clear();
    m_bProgramming = false;
    m_wAddress = 0;
    m_nExtendedAddress = 0;
    m_abPageBuffer.assign(kPageBytes, 0xFF);
    m_nBufferWord = 0;
    m_unit.SetSpeed(kStartBaud);
}

uint64_t CIspLoader::ReactionNs() const
{
    return UNIT_LOADER_REACTION_NS;
}

const CIspLoader::CCommand* CIspLoader::FindCommand(BYTE byte) const
{
    const int nVersion = LoaderVersion(m_unit.Memories());
    auto it = std::find_if(std::begin(s_aCommands), std::end(s_aCommands), [&](const CCommand& command) {
        return command.m_cCommand == char(byte) && nVersion >= command.m_nSinceVersion;
    });
    return it == std::end(s_aCommands) ? nullptr : it;
}

// How many argument bytes the pending command takes, as far as its count byte tells.
int CIspLoader::ArgumentBytes() const
{
    if (m_pCommand->m_nArgumentBytes != COUNTED_ARGUMENT)
        return m_pCommand->m_nArgumentBytes;
    return m_strArguments.empty() ? 1 : 1 + 2 * BYTE(m_strArguments[0]);
}

void CIspLoader::OnByte(BYTE byte)
{
    if (m_pCommand == nullptr) {
        m_pCommand = FindCommand(byte);
        if (m_pCommand == nullptr) {
            m_unit.Answer("?");
            return;
        }
        m_strArguments.clear();
    } else {
        m_strArguments += char(byte);
    }
    if (int(m_strArguments.size()) < ArgumentBytes())
        return;
    const CCommand* pCommand = m_pCommand;
    m_pCommand = nullptr;
    Run(*pCommand);
}

void CIspLoader::Run(const CCommand& command)
{
    m_cRunning = command.m_cCommand;
    if (command.m_bWrites && !m_bProgramming)
        m_unit.Answer("?");
    else
        (this->*command.m_pfnHandle)(reinterpret_cast<const BYTE*>(m_strArguments.data()));
}

void CIspLoader::CarriageReturn()
{
    m_unit.Answer("\r");
}

void CIspLoader::Banner(const BYTE* /*pArguments*/)
{
    m_unit.Answer(LoaderBanner(m_unit.Memories()));
}

void CIspLoader::Version(const BYTE* /*pArguments*/)
{
    const int nVersion = LoaderVersion(m_unit.Memories());
    m_unit.Answer(std::string{char('0' + nVersion / 100 % 10), char('0' + nVersion / 10 % 10)});
}

uint32_t CIspLoader::ClockHz() const
{
    return LoaderVersion(m_unit.Memories()) >= kFastBoardVersion ? kFastBoardHz : kSlowBoardHz;
}

// The argument is the UART's divisor: baud = clock / (16 (divisor + 1)). The carriage
// return still goes at the old speed.
void CIspLoader::SetBaudDivisor(const BYTE* pArguments)
{
    const DWORD dwBaud = ClockHz() / (16 * (uint32_t(pArguments[0]) + 1));
    m_unit.Answer("\r", [this, dwBaud] { m_unit.SetSpeed(dwBaud); });
}

// Hands over to the flash program when the memories start one; the loader stays otherwise.
void CIspLoader::Leave(const BYTE* /*pArguments*/)
{
    m_bProgramming = false;
    m_unit.Answer("\r", [this] { m_unit.StartFlashProgram(); });
}

void CIspLoader::EnterProgramming(const BYTE* /*pArguments*/)
{
    m_bProgramming = true;
    CarriageReturn();
}

void CIspLoader::Signature(const BYTE* /*pArguments*/)
{
    const BYTE* pSignature = ClockHz() == kFastBoardHz ? kSignature2561 : kSignature103;
    m_unit.Answer(std::string(pSignature, pSignature + 3));
}

// 'G' extended, 'F' high (the one fuse byte on loaders before 3.00), 'J' low; lower case writes.
size_t CIspLoader::FuseOf(char cCommand) const
{
    switch (cCommand | 0x20) {
    case 'g': return UNIT_FUSE_EXTENDED;
    case 'j': return UNIT_FUSE_LOW;
    default: return ClockHz() == kFastBoardHz ? UNIT_FUSE_HIGH : UNIT_FUSE_OLD;
    }
}

void CIspLoader::ReadFuse(const BYTE* /*pArguments*/)
{
    m_unit.Answer(std::string(1, char(m_unit.Memories().At(UM_ATMEGA_FUSES, FuseOf(m_cRunning)))));
}

void CIspLoader::WriteFuse(const BYTE* pArguments)
{
    m_unit.Memories().Put(UM_ATMEGA_FUSES, FuseOf(m_cRunning), pArguments, 1);
    CarriageReturn();
}

// Erases the whole flash (and the EEPROM unless the high fuse saves it) and leaves
// programming mode.
void CIspLoader::ChipErase(const BYTE* /*pArguments*/)
{
    m_bProgramming = false;
    CUnitMemories& memories = m_unit.Memories();
    const uint64_t nEraseNs = ErasesPagewise(UnitModel(memories)) ? kPagewiseEraseNs : UNIT_CHIP_ERASE_NS;
    const std::vector<BYTE> abErased(memories.Bytes(UM_ATMEGA_FLASH).size(), 0xFF);
    m_unit.WriteMemory(UM_ATMEGA_FLASH, 0, abErased, nEraseNs, false, [this] {
        CUnitMemories& erased = m_unit.Memories();
        if ((erased.At(UM_ATMEGA_FUSES, UNIT_FUSE_HIGH) & kEesaveBit) != 0)
            erased.Erase(UM_ATMEGA_EEPROM);
        CarriageReturn();
    });
}

// Also where the page buffer fills from.
void CIspLoader::SetAddress(const BYTE* pArguments)
{
    m_wAddress = uint16_t(pArguments[0] << 8 | pArguments[1]);
    m_nBufferWord = m_wAddress % kPageWords;
    CarriageReturn();
}

void CIspLoader::SetExtendedAddress(const BYTE* pArguments)
{
    m_nExtendedAddress = pArguments[0];
    CarriageReturn();
}

// Words travel high byte first; the flash keeps them little-endian.
void CIspLoader::LoadPageBuffer(const BYTE* pArguments)
{
    const size_t nWords = pArguments[0];
    for (size_t i = 0; i < nWords && m_nBufferWord < kPageWords; ++i, ++m_nBufferWord) {
        m_abPageBuffer[2 * m_nBufferWord + 1] = pArguments[1 + 2 * i];
        m_abPageBuffer[2 * m_nBufferWord] = pArguments[2 + 2 * i];
    }
    CarriageReturn();
}

void CIspLoader::WritePage(const BYTE* pArguments)
{
    const uint32_t dwWord = uint32_t(m_nExtendedAddress) << 16 | uint32_t(pArguments[0]) << 8 | pArguments[1];
    const size_t nOffset = size_t(dwWord / kPageWords) * kPageBytes;
    if (nOffset >= m_unit.Memories().Bytes(UM_ATMEGA_FLASH).size()) {
        m_unit.Answer("?");
        return;
    }
    const std::vector<BYTE> abPage = m_abPageBuffer;
    m_abPageBuffer.assign(kPageBytes, 0xFF);
    m_nBufferWord = 0;
    m_unit.WriteMemory(UM_ATMEGA_FLASH, nOffset, abPage, UNIT_FLASH_PAGE_WRITE_NS, true, [this] { CarriageReturn(); });
}

void CIspLoader::ReadFlashWord(const BYTE* /*pArguments*/)
{
    const std::vector<BYTE>& abFlash = m_unit.Memories().Bytes(UM_ATMEGA_FLASH);
    const size_t nOffset = 2 * size_t(WordAddress()) % abFlash.size();
    m_unit.Answer(std::string{char(abFlash[nOffset + 1]), char(abFlash[nOffset])});
    ++m_wAddress;
}

void CIspLoader::ReadEeprom(const BYTE* /*pArguments*/)
{
    const std::vector<BYTE>& abEeprom = m_unit.Memories().Bytes(UM_ATMEGA_EEPROM);
    m_unit.Answer(std::string(1, char(abEeprom[m_wAddress % abEeprom.size()])));
    ++m_wAddress;
}

void CIspLoader::WriteEeprom(const BYTE* pArguments)
{
    const size_t nOffset = m_wAddress % m_unit.Memories().Bytes(UM_ATMEGA_EEPROM).size();
    ++m_wAddress;
    m_unit.WriteMemory(UM_ATMEGA_EEPROM, nOffset, std::vector<BYTE>(pArguments, pArguments + 1), UNIT_EEPROM_WRITE_NS, true,
                       [this] { CarriageReturn(); });
}

// "x" opens a verification, "y" ends the session; the loader only shows them on its LED.
void CIspLoader::Marker(const BYTE* /*pArguments*/)
{
    CarriageReturn();
}
