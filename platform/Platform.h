#pragma once
// What a CSerialPort and a CInstallerThread reach the machine through, so that a test can
// put a simulated unit and a virtual clock under them without global state.
#include "platform/Clock.h"
#include "platform/SerialDevice.h"
#include "platform/SerialNumberPrompt.h"
#include "platform/Settings.h"
#include "platform/WaitCursor.h"

class CPlatform {
public:
    CPlatform(CSerialDeviceProvider& devices, CClock& clock, CSettings settings = CSettings())
        : m_pDevices(&devices), m_pClock(&clock), m_settings(std::move(settings)) {}

    // Real serial devices (COM names resolved by platform/PortMap), the system clock and the
    // settings from the environment; built on first use.
    static CPlatform& System();

    CSerialDeviceProvider* m_pDevices;
    CClock* m_pClock;
    CSettings m_settings;
    CSerialNumberPrompt* m_pPrompt = nullptr;  // null: no one to ask, the number stays unset
    CWaitCursor* m_pWaitCursor = nullptr;      // null: the front end shows no busy cursor
};
