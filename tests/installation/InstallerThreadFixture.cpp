/*
 * Implements the user-interface side for installer-thread tests: a serial device provider whose
 * devices accept every call and count their destruction, equality and printing for received
 * messages, and a fixture that owns a progress window, registers the installer messages and
 * records the test thread as the UI thread. Tests Begin a suspended scripted thread, Start it,
 * then Receive from the fixture's queue up to the closing message. The destructor waits for every
 * worker before destroying the window.
 */
#include "InstallerThreadFixture.h"

#include <ostream>

#include "installation/ThreadMessages.h"

namespace {
// Answers everything and reads nothing; its only news is being closed.
class CFakeDevice : public CSerialDevice {
public:
    explicit CFakeDevice(std::atomic<int>& nClosed) : m_pnClosed(&nClosed) {}
    // A close is counted when the device object is destroyed, so the count shows the port was
    // released.
    ~CFakeDevice() override { ++*m_pnClosed; }

    bool GetLineSettings(CLineSettings&) override { return true; }
    bool SetLineSettings(const CLineSettings&) override { return true; }
    bool GetTimeouts(CCommTimeouts&) override { return true; }
    bool SetTimeouts(const CCommTimeouts&) override { return true; }
    bool Purge(bool, bool) override { return true; }
    bool Flush() override { return true; }
    bool Read(void*, DWORD, DWORD* pnRead) override
    {
        *pnRead = 0;
        return true;
    }
    bool Write(const void*, DWORD nToWrite, DWORD* pnWritten) override
    {
        *pnWritten = nToWrite;
        return true;
    }

private:
    std::atomic<int>* m_pnClosed;
};
}  // namespace

std::unique_ptr<CSerialDevice> CFakeDeviceProvider::Open(const std::string&)
{
    // Every open is counted, including reopening the same port.
    ++m_nOpened;
    return std::make_unique<CFakeDevice>(m_nClosed);
}

bool operator==(const CReceived& a, const CReceived& b)
{
    // All five fields are compared, so an expected message's hwnd and wParam must match what
    // Receive keeps.
    return a.m_nMessage == b.m_nMessage && a.m_hwnd == b.m_hwnd && a.m_wParam == b.m_wParam &&
           a.m_lParam == b.m_lParam && a.m_strText == b.m_strText;
}

void PrintTo(const CReceived& received, std::ostream* pStream)
{
    *pStream << "{message " << std::hex << received.m_nMessage << std::dec << ", hwnd " << received.m_hwnd
             << ", wParam " << received.m_wParam << ", lParam " << received.m_lParam << ", \""
             << received.m_strText << "\"}";
}

CInstallerThreadFixture::CInstallerThreadFixture() : m_hProgress(CreateWindowHandle(GetCurrentThreadId()))
{
    RegisterInstallerMessages();
    // Set before any thread is begun, so workers can find the UI thread.
    g_dwUIThreadId = GetCurrentThreadId();
}

CInstallerThreadFixture::~CInstallerThreadFixture()
{
    // Workers are waited for before the window handle they were given is destroyed.
    WaitForAllWorkerThreads();
    DestroyWindowHandle(m_hProgress);
}

CScriptedInstallerThread* CInstallerThreadFixture::Begin(CScriptedInstallerThread::RunBody fnRun)
{
    // Created suspended, so Start can hand it the progress window before it runs.
    return BeginThreadSuspended<CScriptedInstallerThread>(m_platform, std::move(fnRun));
}

DWORD CInstallerThreadFixture::Start(CInstallerThread* pThread)
{
    // The id is read before resuming because the thread may finish and delete itself right after.
    const DWORD dwWorker = pThread->m_dwThreadId;
    pThread->m_pProgressCtrl = m_hProgress;
    pThread->ResumeThread();
    PostThreadMessage(dwWorker, UM_START_PROCESSING, 0, 0);
    return dwWorker;
}

CReceived CInstallerThreadFixture::Receive()
{
    MSG msg;
    m_uiQueue.Get(msg);
    CReceived received{msg.message, msg.hwnd, msg.wParam, msg.lParam, ""};
    if (msg.message == UM_UPDATE_DATA_MSG) {
        // wParam holds a heap B_STR owned by the receiver: its text is copied, and it is then
        // deleted here.
        B_STR* pStatus = reinterpret_cast<B_STR*>(msg.wParam);
        // Every status message must have m_bSaveAndValidate at 0.
        EXPECT_EQ(0, pStatus->m_bSaveAndValidate);
        received.m_strText = *pStatus->m_pText;
        received.m_wParam = 0;  // the pointer says nothing a test could expect
        delete pStatus;
    }
    return received;
}

std::vector<CReceived> CInstallerThreadFixture::ReceiveUntilClosing()
{
    std::vector<CReceived> vecReceived;
    // Takes at least one message and blocks until a closing message arrives.
    do {
        vecReceived.push_back(Receive());
    } while (vecReceived.back().m_nMessage != UM_THREAD_CLOSING_MSG);
    return vecReceived;
}

CReceived CInstallerThreadFixture::Status(const std::string& strText) const
{
    // Expected status form: null hwnd and zero wParam, matching what Receive yields after clearing
    // the pointer.
    return CReceived{UM_UPDATE_DATA_MSG, nullptr, 0, 0, strText};
}

CReceived CInstallerThreadFixture::Closing(WPARAM bAborted, LPARAM nResult) const
{
    return CReceived{UM_THREAD_CLOSING_MSG, nullptr, bAborted, nResult, ""};
}
