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
}  // namespace

const CIspLoader::CCommand CIspLoader::s_aCommands[] = {
    {'S', 0, 0, &CIspLoader::Banner},
    {'V', 0, 0, &CIspLoader::Version},
    {'h', 1, 200, &CIspLoader::SetBaudDivisor},
    {'X', 0, 0, &CIspLoader::Leave},
};

void CIspLoader::Start()
{
    m_pCommand = nullptr;
    m_strArguments.clear();
    m_unit.SetSpeed(kStartBaud);
}

uint64_t CIspLoader::ReactionNs() const
{
    return UNIT_LOADER_REACTION_NS;
}

void CIspLoader::OnByte(BYTE byte)
{
    if (m_pCommand == nullptr) {
        const int nVersion = LoaderVersion(m_unit.Memories());
        auto it = std::find_if(std::begin(s_aCommands), std::end(s_aCommands), [&](const CCommand& command) {
            return command.m_cCommand == char(byte) && nVersion >= command.m_nSinceVersion;
        });
        if (it == std::end(s_aCommands)) {
            m_unit.Answer("?");
            return;
        }
        m_pCommand = it;
        m_strArguments.clear();
    } else {
        m_strArguments += char(byte);
    }
    if (int(m_strArguments.size()) < m_pCommand->m_nArgumentBytes)
        return;
    const CCommand* pCommand = m_pCommand;
    m_pCommand = nullptr;
    (this->*pCommand->m_pfnHandle)(reinterpret_cast<const BYTE*>(m_strArguments.data()));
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
    m_unit.Answer("\r", [this] { m_unit.StartFlashProgram(); });
}
