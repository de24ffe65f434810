#pragma once
// The worker of one installation run. The dialog begins it suspended, hands it the progress
// bar, resumes it and posts UM_START_PROCESSING; the thread runs the installation once,
// posts UM_THREAD_CLOSING_MSG to the user-interface thread and ends, deleting itself and so
// closing the port. Every run gets a new thread object.
#include <atomic>
#include <memory>
#include <string>

#include "link/SerialPort.h"
#include "platform/Platform.h"
#include "platform/WorkerThread.h"

class CProgCtrl;

// How much of the unit a run reprograms; NONE when the run ends before programming.
enum ERunPath { RUN_PATH_NONE, RUN_PATH_QUICK, RUN_PATH_FULL };
// One pass of the video processor's flash: verified, try again, or end the run.
enum EVideoPass { VIDEO_PASS_AGAIN, VIDEO_PASS_VERIFIED, VIDEO_PASS_STOP };

class CInstallerThread : public CWinThread {
public:
    explicit CInstallerThread(CPlatform& platform);

    BOOL InitInstance() override;
    BOOL OnThreadMessage(const MSG& msg) override;

    // User-interface thread; the run sees it only between steps. Once the run has ended the
    // object may be gone before its closing message is handled, so the dialog keeps
    // AbortFlag() and sets that rather than calling SetAbort through a stale pointer.
    void SetAbort();
    int IsAborted() const;
    std::shared_ptr<std::atomic<int>> AbortFlag() const { return m_pbAbort; }

    void OnStartProcessing(WPARAM wParam, LPARAM lParam);
    // 1 when the run completed, 0 when it failed or stopped.
    virtual int RunInstallation();
    // 1 when a unit of this product was found and the link to it is ready.
    int IdentifyUnit();
    // Sends a copy of strText to the dialog's status line.
    void PostStatus(const std::string& strText);
    // Sets the status text and posts it.
    void ShowStatus(const std::string& strText);
    // A step's result: a failure posts the status text the step left.
    int PostIfFailed(int nResult);
    // Whether the run goes on after a step: it succeeded and no abort is pending.
    bool Continues(int nResult);
    // As Continues, for steps whose status text is posted whatever their result.
    bool PostAndContinue(int nResult);
    // Runs fnStep with the busy cursor shown; every way out ends it.
    template <class Step> int WithWaitCursor(Step fnStep);
    // Around the long steps of the run; every Begin is matched by one End.
    void BeginWaitCursor();
    void EndWaitCursor();

    // The path choice and the motherboard side (quick or full path).
    ERunPath ChoosePath();
    int RunMotherboardPath(ERunPath ePath, CProgCtrl* pProgress);
    int RunQuickPath(CProgCtrl* pProgress);
    int RunFullPath(CProgCtrl* pProgress);
    int ReprogramMotherboard(CProgCtrl* pProgress);
    int ProgramThroughEELoader(CProgCtrl* pProgress);
    int ProgramEEPROMStep(CProgCtrl* pProgress, bool bQuickPath);
    int ProgramDSPCores(CProgCtrl* pProgress);
    int ConnectToOKIBootLoader();
    // The video board and the final steps; 1 only when the run completed.
    int RunVideoBoard(ERunPath ePath, CProgCtrl* pProgress);
    int ProgramOKIController(CProgCtrl* pProgress);
    int ReplaceOKIBootLoader(CProgCtrl* pProgress);
    int ProgramConfiguratorChip(CProgCtrl* pProgress);
    int ProgramVideoProcessor(ERunPath ePath, CProgCtrl* pProgress);
    EVideoPass RunVideoPass(bool* pbUploaded, CProgCtrl* pProgress);
    int UploadVideoProgrammer(CProgCtrl* pProgress);
    int RunFinalSteps();

    CSerialPort m_port;
    // 0 -> 1 only, written by the user-interface thread; shared so it outlives this object.
    const std::shared_ptr<std::atomic<int>> m_pbAbort = std::make_shared<std::atomic<int>>(0);
    HWND m_pProgressCtrl = nullptr;  // set before ResumeThread, read-only afterwards
    std::string m_strStatus;
    int m_nDSPKindFound = 4;
};

// Failed EEPROM steps of quick paths since the last full path; two send the next run down
// the full path. Lives as long as the process, across runs.
extern int g_nEEPROMFailures;

// Creates the run's thread suspended, null when no thread could be created.
CInstallerThread* BeginInstallerThread(CPlatform& platform);

template <class Step> int CInstallerThread::WithWaitCursor(Step fnStep)
{
    struct CScope {
        CInstallerThread& m_thread;
        explicit CScope(CInstallerThread& thread) : m_thread(thread) { m_thread.BeginWaitCursor(); }
        ~CScope() { m_thread.EndWaitCursor(); }
    } scope(*this);
    return fnStep();
}
