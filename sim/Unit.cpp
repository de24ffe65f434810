/*
 * Simulates the unit. Installer bytes pass the fault filter and a UART sampler at the unit's own
 * speed before they reach the running program. Answers are resampled to the installer's speed and
 * filtered before they go on the link. Each delayed action goes through After, which drops it once
 * a reset has bumped the epoch or the unit is gone.
 */
#include "sim/Unit.h"

#include <algorithm>

#include "sim/ApplicationProgram.h"
#include "sim/DebugInterpreterProgram.h"
#include "sim/EepromProgrammerProgram.h"
#include "sim/IspLoaderProgram.h"
#include "sim/UnitTimings.h"

namespace {
constexpr DWORD kPowerOnBaud = 19200;

std::unique_ptr<CUnitProgram> MakeProgram(EUnitProgram eProgram, CUnit& unit)
{
    switch (eProgram) {
    case UP_ISP_LOADER: return std::make_unique<CIspLoader>(unit);
    case UP_APPLICATION: return std::make_unique<CApplication>(unit);
    case UP_DEBUG_INTERPRETER: return std::make_unique<CDebugInterpreter>(unit);
    case UP_EE_PROGRAMMER: return std::make_unique<CEepromProgrammer>(unit);
    default: return nullptr;
    }
}
}  // namespace

// Only the unit holds the alive flag. Scheduled events keep weak references to it, so events that
// outlive the unit do nothing.
CUnit::CUnit(CSimScheduler& scheduler, CUnitLink& link, const CUnitMemories& memories, const CFaultSpec& faults)
    : m_scheduler(scheduler),
      m_link(link),
      m_memories(memories),
      m_faults(faults),
      m_sampler(kPowerOnBaud),
      m_pbAlive(std::make_shared<bool>(true))
{
    for (int i = 0; i < UP_COUNT; ++i)
        m_apPrograms[size_t(i)] = MakeProgram(EUnitProgram(i), *this);
}

CUnit::~CUnit() = default;

void CUnit::SwitchOn()
{
    m_bSwitchedOn = true;
    m_power.AlreadyOn(Now());
    const EUnitProgram eProgram = ProgramAfterReset(m_memories);
    Run(eProgram);
    // Not through After(): the mains do not care about the unit's resets.
    if (m_faults.Spec().m_bPowerLoss)
        m_scheduler.At(m_faults.Spec().m_nPowerLossMs * SIM_NS_PER_MS, [this, pbAlive = std::weak_ptr<bool>(m_pbAlive)] {
            // The loss comes at an absolute scheduler time, counted from the start of the
            // simulation rather than from SwitchOn.
            if (!pbAlive.expired())
                CutPower();
        });
}

// Volatile state is lost; the unit comes back from what its memories hold. A write under
// way has reached as far as its time says.
void CUnit::CutPower()
{
    if (m_pWriting) {
        const CMemoryWrite& writing = *m_pWriting;
        // The part written grows linearly with elapsed time; e.g. 1000 bytes over 10 ms, cut after
        // 4 ms, keeps 400. The max of 1 avoids dividing by zero for a write with no duration.
        FinishWrite(size_t((Now() - writing.m_nStartNs) * writing.m_abData.size() /
                           std::max<uint64_t>(writing.m_nEndNs - writing.m_nStartNs, 1)));
    }
    Reset(UNIT_POWER_CUT_NS, false);
}

void CUnit::WriteMemory(EUnitMemory eMemory, size_t nOffset, const std::vector<BYTE>& abData, uint64_t nDurationNs,
                        bool bErasesFirst, std::function<void()> then)
{
    if (m_pWriting)
        FinishWrite(m_pWriting->m_abData.size());
    m_pWriting = std::make_shared<CMemoryWrite>(
        CMemoryWrite{eMemory, nOffset, abData, Now(), Now() + nDurationNs, bErasesFirst});
    After(nDurationNs, [this, pWrite = m_pWriting, then] {
        // Only the write this event started is finished here, since a later write may have
        // completed it. The continuation still runs, unless a reset changed the epoch.
        if (pWrite == m_pWriting)
            FinishWrite(pWrite->m_abData.size());
        if (then)
            then();
    });
}

// The first nDone bytes are written.
void CUnit::FinishWrite(size_t nDone)
{
    CMemoryWrite& writing = *m_pWriting;
    const size_t nWritten = std::min(nDone, writing.m_abData.size());
    // An erasing write leaves the rest of its range at the memory's erased value; otherwise only
    // the written prefix is stored.
    if (writing.m_bErasesFirst)
        std::fill(writing.m_abData.begin() + std::ptrdiff_t(nWritten), writing.m_abData.end(),
                  g_aUnitMemoryInfo[writing.m_eMemory].m_bErased);
    else
        writing.m_abData.resize(nWritten);
    m_memories.Put(writing.m_eMemory, writing.m_nOffset, writing.m_abData.data(), writing.m_abData.size());
    m_pWriting.reset();
}

void CUnit::OnByte(BYTE byte, DWORD dwInstallerBaud)
{
    const uint64_t nNow = Now();
    // Every byte is transcribed, even when the unit is off or a fault drops it.
    m_transcript.FromInstaller(nNow - std::min(nNow, SimByteTimeNs(dwInstallerBaud)), nNow, byte, dwInstallerBaud);
    if (!m_bSwitchedOn || m_faults.SilentAt(nNow) || !m_faults.PassByte(&byte))
        return;
    // The frame count lets a pending flush tell whether another frame has arrived since it was
    // scheduled.
    ++m_nFramesIn;
    m_sampler.AddFrame(byte, dwInstallerBaud, nNow);
    Deliver(m_sampler.Take(false));
    if (m_sampler.Pending())
        ScheduleSamplerFlush(dwInstallerBaud);
}

// A frame still undecided is decided once any frame that could still overlap its samples
// would have arrived; if none did, the line was idle.
void CUnit::ScheduleSamplerFlush(DWORD dwInstallerBaud)
{
    // One more byte time, plus a nanosecond for the line's rounding, lets a back-to-back frame
    // arrive first and so cancel the idle decode.
    const uint64_t nAt = std::max(Now(), m_sampler.DecidedBy()) + SimByteTimeNs(dwInstallerBaud) + 1;
    const uint64_t nFramesIn = m_nFramesIn;
    After(nAt - Now(), [this, nFramesIn] {
        if (nFramesIn == m_nFramesIn)
            Deliver(m_sampler.Take(true));
    });
}

// The firmware drops bytes that come with a framing error.
void CUnit::Deliver(const std::vector<CUartByte>& aBytes)
{
    for (const CUartByte& received : aBytes)
        if (!received.m_bFramingError && m_eRunning != UP_NONE)
            m_apPrograms[m_eRunning]->OnByte(received.m_byte);
}

void CUnit::SetSpeed(DWORD dwBaud)
{
    m_sampler.SetBaud(dwBaud, Now());
}

void CUnit::Answer(const std::string& strBytes, std::function<void()> then)
{
    const uint64_t nDelay = m_eRunning == UP_NONE ? 0 : m_apPrograms[m_eRunning]->ReactionNs();
    After(nDelay, [this, strBytes, then] {
        Send(strBytes);
        if (then)
            then();
    });
}

void CUnit::After(uint64_t nDelayNs, std::function<void()> fn)
{
    m_scheduler.After(nDelayNs, [this, fn, nEpoch = m_nEpoch, pbAlive = std::weak_ptr<bool>(m_pbAlive)] {
        if (!pbAlive.expired() && nEpoch == m_nEpoch)
            fn();
    });
}

// The installer hears the unit's speed as its own port makes of it.
void CUnit::Send(const std::string& strBytes)
{
    m_transcript.FromUnit(Now(), strBytes, Speed());
    const DWORD dwHeard = m_link.InstallerBaud();
    // With the installer's port at speed 0, the answer is transcribed but sent nowhere.
    if (dwHeard == 0)
        return;
    std::string strOnLine;
    if (dwHeard == Speed()) {
        strOnLine = strBytes;
    } else {
        // At another speed the installer gets what a receiver at its speed samples, including
        // bytes with framing errors.
        for (const CUartByte& received : CUartSampler::Resample(strBytes, Speed(), dwHeard))
            strOnLine += char(received.m_byte);
    }
    std::string strArriving;
    for (char c : strOnLine) {
        BYTE byte = BYTE(c);
        if (m_faults.PassByte(&byte))
            strArriving += char(byte);
    }
    m_link.SendToInstaller(strArriving, Speed());
}

void CUnit::Run(EUnitProgram eProgram)
{
    m_eRunning = eProgram;
    if (eProgram != UP_NONE)
        m_apPrograms[eProgram]->Start();
}

// A write under way completes: the chip holds the core until its self-programming is done.
void CUnit::Reset(uint64_t nDelayNs, bool bEnterLoader)
{
    if (m_pWriting)
        FinishWrite(m_pWriting->m_abData.size());
    // Bumping the epoch cancels every action scheduled through After before the reset, including
    // sampler flushes and answers.
    ++m_nEpoch;
    m_eRunning = UP_NONE;
    m_power.Reset();
    After(nDelayNs, [this, bEnterLoader] {
        // Runs the loader when asked to or when the memories select it; otherwise
        // StartFlashProgram boots the selected program.
        if (bEnterLoader || !StartFlashProgram())
            Run(UP_ISP_LOADER);
    });
}

bool CUnit::StartFlashProgram()
{
    const EUnitProgram eProgram = ProgramAfterReset(m_memories);
    if (eProgram == UP_ISP_LOADER)
        return false;
    // No program runs during the boot time, so Deliver drops bytes that arrive then.
    m_eRunning = UP_NONE;
    After(UNIT_PROGRAM_BOOT_NS, [this, eProgram] { Run(eProgram); });
    return true;
}
