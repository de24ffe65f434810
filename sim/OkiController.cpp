#include "sim/OkiController.h"

#include "sim/OkiBootLoader.h"
#include "sim/OkiConfigurator.h"
#include "sim/OkiFlashCommands.h"
#include "sim/VideoProcessor.h"
#include "sim/Unit.h"
#include "sim/UnitTimings.h"

namespace {
// From the reset's release to the internal boot loader's prompt.
constexpr uint64_t kBootNs = 40 * SIM_NS_PER_MS;
// How long that loader waits for "b" before it starts the application.
constexpr uint64_t kWaitForBreakNs = 300 * SIM_NS_PER_MS;
// 24 KiB copied from the external flash into RAM and started.
constexpr uint64_t kNewLoaderCopyNs = 60 * SIM_NS_PER_MS;
constexpr const char* kPrompt = "!\n";
constexpr uint64_t kNeverPowered = UINT64_MAX;
}  // namespace

COkiController::COkiController(CUnit& unit)
    : m_unit(unit),
      m_pBootLoader(std::make_unique<COkiBootLoader>(*this)),
      m_pFlashCommands(std::make_unique<COkiFlashCommands>(*this)),
      m_pConfigurator(std::make_unique<COkiConfigurator>(*this)),
      m_pVideo(std::make_unique<CVideoProcessor>(*this)),
      m_nPowerUpNs(kNeverPowered)
{
    AddHandler(*m_pBootLoader);
    AddHandler(*m_pFlashCommands);
    AddHandler(*m_pConfigurator);
    AddHandler(*m_pVideo);
}

COkiController::~COkiController() = default;

void COkiController::AddHandler(COkiCommandHandler& handler)
{
    m_apHandlers.push_back(&handler);
}

// The board starts with the supply, the reset line released. Nobody hears its prompt then:
// the motherboard's application has the UART at power-up and takes it.
void COkiController::FollowPower()
{
    const uint64_t nUpAtNs = m_unit.Power().UpAtNs();
    if (nUpAtNs == m_nPowerUpNs)
        return;
    m_nPowerUpNs = nUpAtNs;
    m_bHeld = false;
    Start(OKI_START_POWER, nUpAtNs);
}

void COkiController::Start(EOkiStart eStart, uint64_t nAtNs)
{
    ++m_nRun;
    m_nStartNs = nAtNs;
    m_nBusyUntilNs = 0;
    m_eLoader = OKI_OFF;
    for (COkiCommandHandler* pHandler : m_apHandlers)
        pHandler->OnStart(eStart);
}

EOkiStage COkiController::Stage()
{
    FollowPower();
    const uint64_t nNow = m_unit.Now();
    if (m_unit.Power().State(nNow) != CUnitPower::UP)
        return OKI_OFF;
    if (m_bHeld)
        return OKI_HELD;
    if (m_eLoader != OKI_OFF)
        return m_eLoader;
    if (nNow < m_nStartNs + kBootNs)
        return OKI_BOOTING;
    return nNow < m_nStartNs + kBootNs + kWaitForBreakNs ? OKI_WAITING : OKI_APPLICATION;
}

bool COkiController::InLoader(EOkiStage eStage) const
{
    return eStage == OKI_INTERNAL_LOADER || eStage == OKI_NEW_LOADER;
}

void COkiController::HoldReset(bool bHold)
{
    FollowPower();
    if (bHold) {
        m_bHeld = true;
        return;
    }
    if (!m_bHeld)
        return;
    m_bHeld = false;
    Start(OKI_START_RESET, m_unit.Now());
    m_unit.After(kBootNs, ThisRun([this] {
        if (Stage() == OKI_WAITING)
            Reply(kPrompt);
    }));
}

void COkiController::OnCommand(const std::string& strCommand)
{
    const EOkiStage eStage = Stage();
    if (eStage == OKI_WAITING && strCommand == "b") {
        m_eLoader = OKI_INTERNAL_LOADER;
        Reply(kPrompt);
        return;
    }
    if (!InLoader(eStage) || m_unit.Now() < m_nBusyUntilNs)
        return;
    // "b", "?" and whatever no handler takes get the prompt again.
    for (COkiCommandHandler* pHandler : m_apHandlers)
        if (!strCommand.empty() && pHandler->OnCommand(strCommand))
            return;
    Reply(kPrompt);
}

// Frame lengths are the protocol's, whatever runs: the bytes are taken off the line either way.
size_t COkiController::FrameBytes(const std::string& strHeader) const
{
    for (const COkiCommandHandler* pHandler : m_apHandlers)
        if (const size_t nBytes = pHandler->FrameBytes(strHeader))
            return nBytes;
    return 0;
}

void COkiController::OnFrame(const std::string& strHeader, const std::string& strData)
{
    if (!InLoader(Stage()) || m_unit.Now() < m_nBusyUntilNs)
        return;
    for (COkiCommandHandler* pHandler : m_apHandlers)
        if (pHandler->FrameBytes(strHeader) != 0) {
            pHandler->OnFrame(strHeader, strData);
            return;
        }
}

void COkiController::Reply(const std::string& strText)
{
    if (m_unit.Running() == UP_DEBUG_INTERPRETER)
        m_unit.Answer(strText);
}

void COkiController::BusyFor(uint64_t nNs)
{
    m_nBusyUntilNs = m_unit.Now() + nNs;
}

std::function<void()> COkiController::ThisRun(std::function<void()> fn)
{
    return [this, nRun = m_nRun, fn = std::move(fn)] {
        if (Stage() != OKI_OFF && nRun == m_nRun)
            fn();
    };
}

void COkiController::StartNewLoader()
{
    Start(OKI_START_NEW_LOADER, m_unit.Now());
    m_eLoader = OKI_NEW_LOADER;
    BusyFor(kNewLoaderCopyNs);
    m_unit.After(kNewLoaderCopyNs, ThisRun([this] { Reply(kPrompt); }));
}
