#pragma once
// The video board's OKI ARM controller as the motherboard's debug interpreter meets it on
// their UART. It is powered with zone 1 and held in reset by the interpreter's "dR". From a
// start its internal boot loader prompts "!", waits a moment for "b" and, without one, starts
// the application, which leaves this UART alone. A boot loader passes each command to its
// handlers (its own commands, the flash commands, the CPLD configurator, later the video
// processor); while it erases or programs it does not serve the UART and what arrives
// is lost. Its output reaches the installer while the debug interpreter runs to relay it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/OkiCommandHandler.h"

class CUnit;
class COkiBootLoader;
class COkiFlashCommands;
class COkiConfigurator;
class CVideoProcessor;

enum EOkiStage : int {
    OKI_OFF,               // no power
    OKI_HELD,              // reset line held
    OKI_BOOTING,           // out of reset, not listening yet
    OKI_WAITING,           // the internal boot loader's moment for "b"
    OKI_APPLICATION,       // the application runs: the UART is not listened to
    OKI_INTERNAL_LOADER,   // the boot loader in the internal flash
    OKI_NEW_LOADER,        // the boot loader taken from the external flash
};

class COkiController {
public:
    explicit COkiController(CUnit& unit);
    ~COkiController();
    COkiController(const COkiController&) = delete;
    COkiController& operator=(const COkiController&) = delete;

    // --- the motherboard's side ---
    EOkiStage Stage();
    void HoldReset(bool bHold);
    // One command line for the controller's UART: no wrapping, no newline.
    void OnCommand(const std::string& strCommand);
    // How many bytes follow this frame header; 0 when the loader has no such frame.
    size_t FrameBytes(const std::string& strHeader) const;
    void OnFrame(const std::string& strHeader, const std::string& strData);

    // --- for the loader's command handlers ---
    CUnit& Unit() { return m_unit; }
    const CVideoProcessor& Video() const { return *m_pVideo; }
    // Handlers are asked in the order they were added; the controller does not own them.
    void AddHandler(COkiCommandHandler& handler);
    void Reply(const std::string& strText);
    // The UART goes unserved for nNs from now.
    void BusyFor(uint64_t nNs);
    // fn for later; it does nothing once the code running now has been left.
    std::function<void()> ThisRun(std::function<void()> fn);
    // "B": the new boot loader answers once it has been copied from the external flash.
    void StartNewLoader();

private:
    void FollowPower();
    void Start(EOkiStart eStart, uint64_t nAtNs);
    bool InLoader(EOkiStage eStage) const;

    CUnit& m_unit;
    std::vector<COkiCommandHandler*> m_apHandlers;
    std::unique_ptr<COkiBootLoader> m_pBootLoader;
    std::unique_ptr<COkiFlashCommands> m_pFlashCommands;
    std::unique_ptr<COkiConfigurator> m_pConfigurator;
    std::unique_ptr<CVideoProcessor> m_pVideo;
    uint64_t m_nPowerUpNs;       // the supply's start the controller last started from
    uint64_t m_nStartNs = 0;     // its latest start
    uint64_t m_nRun = 0;         // counts starts, so work of an earlier run ends unseen
    uint64_t m_nBusyUntilNs = 0;
    bool m_bHeld = false;
    EOkiStage m_eLoader = OKI_OFF;  // the loader that runs since "b" or "B", else OKI_OFF
};
