/*
 * Plays an XSVF stream against a simulated CPLD, one 16 KiB block at a time, and writes the CPLD's
 * configuration into the unit's memory as each block plays. A "u" opens the buffer, and the next
 * "g" frame fills it if its link checksum holds. "x" then builds the stream from the CPLD
 * configuration already in memory and plays that first block; every later accepted frame plays at
 * once. Play keeps the controller busy for a set-up time plus the player's own elapsed time. It
 * replies "n" or "X" only when the memory write completes, through ThisRun, so a restart silences
 * the reply.
 */
#include "sim/OkiConfigurator.h"

#include <cstdio>
#include <cstdlib>

#include "link/LinkChecksum.h"
#include "sim/CpldConfig.h"
#include "sim/OkiController.h"
#include "sim/Unit.h"
#include "sim/UnitTimings.h"
#include "sim/XsvfPlayer.h"

namespace {
constexpr const char* kDone = "\n";
constexpr const char* kRefusal = "!\n";
constexpr size_t kBlockBytes = 16384;
constexpr size_t kChecksumBytes = 4;
constexpr size_t kOffsetDigits = 8;
// Taking a block from the buffer and setting the player on it.
constexpr uint64_t kBlockSetUpNs = 2 * SIM_NS_PER_MS;

// Reads the four bytes at nAt as a little-endian word: bytes 01 02 03 04 give 0x04030201.
uint32_t Little32(const std::string& str, size_t nAt)
{
    return uint32_t(BYTE(str[nAt])) | uint32_t(BYTE(str[nAt + 1])) << 8 | uint32_t(BYTE(str[nAt + 2])) << 16 |
           uint32_t(BYTE(str[nAt + 3])) << 24;
}

// "%8x" as the installer writes it: eight characters, space-padded hexadecimal digits.
bool ParseOffset(const std::string& str, unsigned long* pnOffset)
{
    // Leading spaces are skipped, but the field must be exactly eight characters. So "       0"
    // gives offset 0, while "0" or an all-space field is refused.
    const size_t nDigits = str.find_first_not_of(' ');
    if (str.size() != kOffsetDigits || nDigits == std::string::npos ||
        str.find_first_not_of("0123456789abcdefABCDEF", nDigits) != std::string::npos)
        return false;
    *pnOffset = std::strtoul(str.c_str() + nDigits, nullptr, 16);
    return true;
}

bool ChecksumHolds(const std::string& strData)
{
    // The frame must be exactly the block plus its four checksum bytes, and the checksum over the
    // block must equal the trailing word read little-endian.
    return strData.size() == kBlockBytes + kChecksumBytes &&
           LinkChecksum(reinterpret_cast<const BYTE*>(strData.data()), kBlockBytes) == Little32(strData, kBlockBytes);
}
}  // namespace

// Members are built in declaration order, so the CPLD is loaded with the stored configuration
// before the TAP and player that refer to it are made.
struct COkiConfigurator::CStream {
    explicit CStream(const CCpld::Rows& rows) { m_cpld.LoadConfiguration(rows); }
    CCpld m_cpld;
    CJtagTap m_tap{m_cpld};
    CXsvfPlayer m_player{m_tap};
};

const CLineCommand<COkiConfigurator> COkiConfigurator::s_aCommands[] = {
    {"u", true, &COkiConfigurator::Open},
    {"x", false, &COkiConfigurator::Start},
};

COkiConfigurator::COkiConfigurator(COkiController& controller) : m_controller(controller) {}

COkiConfigurator::~COkiConfigurator() = default;

bool COkiConfigurator::OnCommand(const std::string& strCommand)
{
    return DispatchLine(*this, s_aCommands, strCommand);
}

void COkiConfigurator::Open(const std::string& strArgument)
{
    unsigned long nOffset = 0;
    // Any offset but 0 is refused and also closes a buffer that an earlier "u" had opened.
    m_bOpen = ParseOffset(strArgument, &nOffset) && nOffset == 0;
    m_controller.Reply(m_bOpen ? kDone : kRefusal);
}

size_t COkiConfigurator::FrameBytes(const std::string& strHeader) const
{
    return strHeader == "g" ? kBlockBytes + kChecksumBytes : 0;
}

// A frame nobody opened the buffer for, or a spoilt one, leaves the stream as it was.
void COkiConfigurator::OnFrame(const std::string& /*strHeader*/, const std::string& strData)
{
    const bool bTaken = m_bOpen && ChecksumHolds(strData);
    // The buffer closes whatever the frame held, so each "u" admits at most one frame.
    m_bOpen = false;
    m_controller.Reply(bTaken ? kDone : kRefusal);
    if (!bTaken)
        return;
    const std::string strBlock = strData.substr(0, kBlockBytes);
    // Before "x" the block is only kept, replacing any earlier one; once a stream runs, the block
    // plays straight away.
    if (m_pStream)
        Play(strBlock);
    else
        m_strFirstBlock = strBlock;
}

void COkiConfigurator::Start(const std::string& /*strArgument*/)
{
    // Refused while a stream already runs, or before any block has arrived.
    if (m_pStream || m_strFirstBlock.empty()) {
        m_controller.Reply(kRefusal);
        return;
    }
    m_controller.Reply(kDone);
    m_pStream = std::make_unique<CStream>(CpldConfigRows(m_controller.Unit().Memories()));
    Play(m_strFirstBlock);
    m_strFirstBlock.clear();
}

// The UART goes unserved while the block plays; the configuration is written as it goes.
void COkiConfigurator::Play(const std::string& strBlock)
{
    CXsvfPlayer& player = m_pStream->m_player;
    const uint64_t nBeforeUs = player.ElapsedMicroseconds();
    player.Feed(reinterpret_cast<const uint8_t*>(strBlock.data()), strBlock.size());
    // The busy time is the fixed set-up plus what the player reports for this feed. For example, a
    // feed the player takes 500 µs over leaves the UART unserved for 2 ms + 0.5 ms = 2.5 ms.
    const uint64_t nPlayNs = kBlockSetUpNs + (player.ElapsedMicroseconds() - nBeforeUs) * SIM_NS_PER_US;
    const bool bFinished = player.IsFinished();
    std::string strSay = "n\n";
    if (bFinished) {
        char szResult[16];
        // %8x pads to eight characters, so result 0 is sent as seven spaces and "0".
        std::snprintf(szResult, sizeof szResult, "%8x\n", unsigned(player.Result()));
        strSay = std::string("X\n") + szResult;
    }
    // The configuration is read out before a finished stream is released, because the CPLD lives
    // inside the stream.
    const std::vector<BYTE> abConfig = CpldConfigBytes(m_pStream->m_cpld.ConfigurationRows());
    if (bFinished)
        m_pStream.reset();
    m_controller.BusyFor(nPlayNs);
    // The reply waits on the memory write, which lasts as long as the play; a start in between
    // makes ThisRun drop it.
    m_controller.Unit().WriteMemory(UM_CPLD_CONFIG, 0, abConfig, nPlayNs, false,
                                    m_controller.ThisRun([this, strSay] { m_controller.Reply(strSay); }));
}

// A start abandons the stream; the CPLD keeps what was played of it.
void COkiConfigurator::OnStart(EOkiStart /*eStart*/)
{
    m_bOpen = false;
    m_strFirstBlock.clear();
    m_pStream.reset();
}
