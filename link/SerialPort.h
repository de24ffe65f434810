#pragma once
// The link to the unit and everything learnt about it during one installation run.
// Every operation on the unit is a method of this class; the methods are defined in the
// topic files of link/, controllers/ and processors/.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/SerialDevice.h"
#include "platform/Types.h"

class CProgCtrl;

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

    // --- raw port I/O (link/PortIo.cpp); 0 when the port is closed or the device fails ---
    int ReadPort(void* pBuffer, DWORD nToRead, DWORD* pnRead);
    int WritePort(const void* pData, int nLength, DWORD* pnWritten = nullptr);
    uint64_t NowMs();
    // Reads of readSize() bytes, each handed to take(), until take() says the reply is
    // complete, readSize() is 0, a read fails, or nTimeout ms have passed since nStartMs.
    void CollectReply(UINT nTimeout, uint64_t nStartMs, const std::function<DWORD()>& readSize,
                      const std::function<bool(const BYTE*, DWORD)>& take);

    // --- exchanges (link/Exchange.cpp, link/FrameExchange.cpp); status is never written ---
    void DrainInput(int bKeep);
    int WakeAndWrite(const char* pCmd, int nLength, DWORD* pnWritten);
    int WriteToVOVAndWait(const char* pCmd, int nLength, UINT nTimeout);
    int WriteToVOVAndWaitFor(const char* pCmd, int nLength, UINT nTimeout, char* pReply, int nReplySize,
                             int bSkipLeadingNewline, int nRetries);
    int PassThroughAndWait(const char* pCmd, int nLength, UINT nTimeout);
    int PassThroughAndWaitFor(const char* pCmd, int nLength, UINT nTimeout, char* pReply, int nReplySize);
    int SendFrame(const uint8_t* pFrame, int nLength, UINT nTimeout);
    int WriteAndReadBytes(const char* pCmd, int nLength, UINT nTimeout, uint8_t* pReply, int nCount,
                          int nRetries);
    int WriteAndWaitForCR(const char* pCmd, int nLength, UINT nTimeout);
    int WriteAndCheckCR(const char* pCmd, int nLength);
    int WriteAndReadUntil(const uint8_t* pData, int nLength, char chTerminator, UINT nTimeout, char* pReply,
                          int nReplySize);
    int ReadReplyLine(UINT nTimeout, char* pBuffer, int nSize);

    // --- frame building (link/FrameHelpers.cpp) ---
    static void BuildLinkChecksumTable();
    static uint32_t LinkChecksum(const uint8_t* pData, int nLength);
    static void PutU32LE(uint8_t* pDestination, uint32_t dwValue);
    static void PutU16LE(uint8_t* pDestination, uint16_t wValue);
    static int TrimmedLength16(const uint16_t* pWords, int nCount, int nUnit);
    static int TrimmedLength24(const uint32_t* pWords, int nCount, int nUnit);
    // Valid until the next call: one process-wide buffer.
    const char* GetDSPAddressPrefix(int nCore);
    // Format into buffers of COMMAND_BUFFER_SIZE, BLOCK_LINE_BUFFER_SIZE and
    // SERIAL_TEXT_BUFFER_SIZE characters, cut to fit; return the length stored.
    static int FormatCommand(char* pszBuffer, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    static int FormatBlockLine(char* pszBuffer, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    static int FormatSerialText(char* pszBuffer, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));

    // --- discovery and identification (link/Discovery.cpp, link/ConnectionCheck.cpp,
    //     link/ModelTable.cpp, link/BootBanner.cpp); flag bits in link/HardwareFlags.h ---
    int FindVOV(std::string* status);
    int CheckConnectTo(int nStartSpeedIndex);
    int ProbePort(std::string* status);
    int ParseBootBanner(const std::string& strBanner);
    void AssumeModel(int nModel);
    int ReportModelFound(std::string* status);
    int GetVariantCode() const;

    // --- ISP loader (link/IspLoader.cpp, link/LoaderSpeed.cpp, link/LoaderCommands.cpp) ---
    int ConnectLoader(std::string* status);
    int SwitchLoaderSpeed(int bFast, std::string* status);
    int ConnectLoaderHighSpeed(std::string* status);
    int ExitLoader(std::string* status, int bToDefaultSpeed);
    int WriteLoaderEEPROMByte(BYTE value, int nAddress);
    BYTE ReadLoaderEEPROMByte(int nAddress);
    // The loader's byte commands; 1 when acknowledged or the reply came whole.
    int LoaderEnterProgramming();
    int LoaderReadSignature(BYTE abSignature[3]);
    int LoaderReadFuse(char chRegister, BYTE* pValue);  // 'F' (the old loaders' fuse byte too), 'G', 'J'
    int LoaderWriteFuse(char chRegister, BYTE value);   // sent as the register letter + 32
    int LoaderChipErase();
    int LoaderSetAddress(int nAddress, UINT nTimeout);
    int LoaderSetExtendedAddress(BYTE bAddressBits16To23);
    int LoaderLoadPageWords(const BYTE abData[32]);  // 16 words into the page buffer
    int LoaderWritePage(int nWordAddress);
    int LoaderReadFlashWord(WORD* pWord);  // the loader's address advances
    int LoaderReadEEPROM(BYTE* pValue);
    int LoaderWriteEEPROM(BYTE value);
    int LoaderMarker(char chMarker);  // 'x' before a verification, 'y' before leaving

    // --- power, link speed and debug mode (link/UnitPowerZones.cpp, link/UnitLinkSpeed.cpp,
    //     link/DebugMode.cpp); no status text but for the debug mode ---
    int PowerOffZones();
    int PowerUpUnit(int bQueryPowerState);
    int SwitchUnitLinkSpeed();
    int EnterDebugMode(std::string* status);
    int ExitDebugMode(std::string* status);

    // --- DSP host commands and module detection (processors/DspHostCommand.cpp,
    //     processors/DspModuleDetection.cpp); kinds and reply values in processors/DspModule.h ---
    int WriteDSPCommand(int nCore, const char* pszCommand, int bEchoCheck);
    void ProbeDSPModule(std::string* status, int nCore);
    int DetectDSPModule(std::string* status);

    // --- OKI boot loader of the video board (controllers/OkiBootLoaderConnection.cpp,
    //     controllers/NewOkiBootLoader.cpp, controllers/OkiImageVariant.cpp) ---
    int ConnectOKIBootLoader(std::string* status, int bResetRequest, int bDSPProbe);
    int ConnectNewOKIBootLoader(std::string* status);
    int DetectOKIImageVariant(std::string* status);

    // --- motherboard microcontroller in-system programming (controllers/MotherboardIsp*.cpp);
    //     pExtra is passed by the run and ignored ---
    int ProgramMotherboardISP(std::string* status, CProgCtrl* pProgress, void* pExtra, int bEELoader);
    int VerifyMotherboardISP(std::string* status, CProgCtrl* pProgress, void* pExtra, int bEELoader);
    int VerifyFlashCodeChecksum(std::string* status, int bEELoader);
    int StoreHardwareFlags(std::string* status);
    int CheckMotherboardSignature();
    int WriteLoaderFuse(char chRegister, BYTE value);

    // --- motherboard external flash, "EEPROM" (controllers/ExternalFlash*.cpp); the page
    //     operations return the result character ('S' success) ---
    int ProgramEEPROM(std::string* status, CProgCtrl* pProgress);
    int WriteEEPROMPage(int nPage, const BYTE* pData);
    int ReadEEPROMPageChecksum(int nPage, uint32_t* pdwResult);
    int ReadEEPROMRangeChecksum(DWORD dwOffset, DWORD dwLength, uint32_t* pdwResult);
    int ProgramEEPROMPage(int nPage, const BYTE* pData, int bForce);

    // --- DSP flash (processors/DspFlash*.cpp) ---
    int ProgramDSPExtFlash(int nImage, int nCore, std::string* status, CProgCtrl* pProgress);
    int ProgramDSPFlashBlock(int nAddress, int nWords, const uint32_t* pData, std::string* status);
    int FillVerifyDSPRamBlock(int nCore, int nSpace, int nAddress, int nWords, const uint32_t* pData);
    int FillDSPFlashBuffer(int nCore, int nSpace, int nAddress, int nWords, const uint32_t* pData);
    int VerifyDSPMemory(int nCore, int nSpace, int nAddress, int nWords, const uint32_t* pData);
    int CompareDSPChecksum(int nCore, int nSpace, int nAddress, int nWords, const uint32_t* pData);

    // --- OKI controller flash (controllers/OkiFlash*.cpp); closes the port before returning ---
    int ProgramOKIFlash(int nTarget, std::string* status, CProgCtrl* pProgress);
    int ProgramOKIFlashRange(unsigned nOffset, const BYTE* pImage, unsigned nLength, CProgCtrl* pProgress);
    int ProgramOKIFlashBlock(int nBlock, int nLength, const BYTE* pData, int bExternal);
    int WriteOKIFlashBlock(int nLength, const BYTE* pData, int bExternal);

    // --- video processor flash (processors/VideoFlash*.cpp); target 10 the programmer,
    //     11 the unified flash ---
    int ProgramVideoFlash(int nTarget, std::string* status, CProgCtrl* pProgress);
    int VerifyVideoFlash(int nTarget, std::string* status, CProgCtrl* pProgress);
    int LoadVideoProcessorImage(int nTarget, int nAddress, int nLength, const BYTE* pData, std::string* status,
                                CProgCtrl* pProgress);
    int CheckVideoFlashChecksums(int nTarget, int nAddress, int nLength, const BYTE* pData, std::string* status,
                                 CProgCtrl* pProgress);
    int UploadVideoBlock(int nLength, const BYTE* pData);

    // --- CPLD and FPGA configurators (processors/Configurator*.cpp); kinds 0 program FPGA,
    //     1 program CPLD, 2 verify FPGA, 3 verify CPLD ---
    int ProgramConfigurator(int nKind, std::string* status, CProgCtrl* pProgress);
    int UploadConfiguratorBlock(int nKind, int nBlock);

    // --- serial number and clock (controllers/SerialNumber.cpp, controllers/UnitClock.cpp) ---
    int SetSerialNumber(std::string* status);
    int ReadSerialNumber(char* pszBuffer, std::string* status);  // pszBuffer holds 9 bytes or more
    int WriteSerialNumber(const char* pszText, std::string* status);
    int SetClock();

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
    // Only DSP module detection reads the application's version, yet the boot loader
    // connection may power the unit up before that: 0 chooses the power-up without the
    // "dP?\n" query, the one older applications know.
    float m_fAppVersion = 0.0f;
    uint16_t m_wHardwareFlags;
    std::vector<std::string> m_astrTraceSecrets;  // written as "********" (CTraceSecret)

    CPlatform* m_pPlatform;
};

// Speed indexes 0..7; index 0 (19200) first: every scan starts there and the ISP loader
// starts at it; index 7 is the programming speed.
constexpr int SPEED_INDEX_COUNT = 8;
extern const DWORD g_adwSpeedTable[SPEED_INDEX_COUNT];

// Which of the unit's programs answers on the link (m_nPortState).
constexpr int PORT_STATE_LOADER = 0;       // motherboard ISP loader
constexpr int PORT_STATE_APPLICATION = 1;
constexpr int PORT_STATE_PROGRAMMER = 2;   // EEPROM or flash programmer
constexpr int PORT_STATE_DEBUG = 3;        // the application's debug command interpreter
constexpr int PORT_STATE_BOOT_LOADER = 4;  // OKI boot loader of the video board
constexpr int PORT_STATE_UNKNOWN = 5;

extern const char* const COMMUNICATION_ERROR_TEXT;

constexpr int COMMAND_BUFFER_SIZE = 255;
constexpr int BLOCK_LINE_BUFFER_SIZE = 138;  // EEPROM block lines
constexpr int SERIAL_TEXT_BUFFER_SIZE = 12;  // serial number text  // "Communication Error : ..."
