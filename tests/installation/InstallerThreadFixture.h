#pragma once
// The user-interface side of a run for tests: a message queue on the test's thread, a
// progress bar window, fake serial devices that tell when they are closed, and a thread
// whose run body the test supplies.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "installation/InstallerThread.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Platform.h"

class CFakeDeviceProvider : public CSerialDeviceProvider {
public:
    std::unique_ptr<CSerialDevice> Open(const std::string& strPortName) override;

    std::atomic<int> m_nOpened{0};
    std::atomic<int> m_nClosed{0};
};

// A message as the dialog saw it; a status text is copied out of its B_STR.
struct CReceived {
    UINT m_nMessage;
    HWND m_hwnd;
    WPARAM m_wParam;
    LPARAM m_lParam;
    std::string m_strText;
};
bool operator==(const CReceived& a, const CReceived& b);
void PrintTo(const CReceived& received, std::ostream* pStream);

class CScriptedInstallerThread : public CInstallerThread {
public:
    typedef std::function<int(CScriptedInstallerThread&)> RunBody;
    CScriptedInstallerThread(CPlatform& platform, RunBody fnRun)
        : CInstallerThread(platform), m_fnRun(std::move(fnRun))
    {
    }
    int RunInstallation() override { return m_fnRun(*this); }

private:
    RunBody m_fnRun;
};

class CInstallerThreadFixture : public ::testing::Test {
protected:
    CInstallerThreadFixture();
    ~CInstallerThreadFixture() override;

    CScriptedInstallerThread* Begin(CScriptedInstallerThread::RunBody fnRun);
    // The dialog's start: progress bar, resume, start message. The thread may be gone
    // once this returns; the caller keeps only its id.
    DWORD Start(CInstallerThread* pThread);
    // The next message, taken as the dialog takes it (a B_STR is read and deleted).
    CReceived Receive();
    // Every message up to and with the closing one.
    std::vector<CReceived> ReceiveUntilClosing();

    CReceived Status(const std::string& strText) const;
    CReceived Closing(WPARAM bAborted, LPARAM nResult) const;

    CFakeDeviceProvider m_devices;
    CVirtualClock m_clock;
    CPlatform m_platform{m_devices, m_clock};
    CBlockingMessageQueue m_uiQueue{GetCurrentThreadId()};
    HWND m_hProgress;
};
