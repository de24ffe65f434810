#pragma once
// The link to the unit and everything learnt about it during one installation run.
// Every operation on the unit is a method of this class; the methods are defined in the
// topic files of link/, controllers/ and processors/.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/SerialDevice.h"
#include "platform/Types.h"

class CSerialPort {
public:
    explicit CSerialPort(CPlatform& platform = CPlatform::System());
    virtual ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // --- port (link/SerialPort.cpp) ---
    void ResetUnitInfo();
    int ReopenPort(std::string* status);
    int ConfigurePort();
    int SetPortTimeouts();
    void ClosePort();
    void Delay(int nMilliseconds);
    bool IsPortOpen() const { return m_hPort != nullptr; }
    static DWORD SpeedOfIndex(int nSpeedIndex);

    // --- trace to "debug.log" (link/Trace.cpp); each does nothing while m_bTrace is 0 ---
    void TraceBytes(const char* pData, UINT nLength, int bNewline);
    void TraceText(const char* pszText, int bNewline);
    void TraceString(const std::string& strText, int bNewline);
    void TracePrintf(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void TraceTime();
    void TraceEnter(const char* pszQualifiedName);
    void TraceExit(const char* pszQualifiedName);
    void TraceLevel(int nLevel, const char* pszMessage, int nLine);

    // --- XFlash image for the motherboard external flash (processors/XFlashImage.cpp) ---
    void BuildXFlashImage(int* pnPageCount, int nPages, BYTE* pBuffer);
    void AddXFlashBlock(int* pnPageCount, int* pnDirCursor, int nPages, BYTE* pBuffer, int nFlags,
                        const BYTE* pData, int nLength);

    std::unique_ptr<CSerialDevice> m_hPort;  // null when closed
    std::string m_strPortName;
    int m_nCodeWords = 0;
    int m_nLoaderVersion;
    int m_nPortState;
    int m_nSpeedIndex;
    int m_nAppSpeedIndex;
    int m_nLoaderSpeedIndex;
    int m_nPortNumber;
    int m_nModel;
    int m_bNoWaitReads;
    int m_bTrace;
    int m_nDSPModuleKind;
    float m_fBootLoaderVersion = 0.0f;
    float m_fAppVersion = 0.0f;
    uint16_t m_wHardwareFlags;
    std::vector<std::string> m_astrTraceSecrets;  // written as "********" (CTraceSecret)

    CPlatform* m_pPlatform;
};

// Speed indexes 0..7; index 0 (19200) first: every scan starts there and the ISP loader
// starts at it; index 7 is the programming speed.
constexpr int SPEED_INDEX_COUNT = 8;
extern const DWORD g_adwSpeedTable[SPEED_INDEX_COUNT];

extern const char* const COMMUNICATION_ERROR_TEXT;  // "Communication Error : ..."
