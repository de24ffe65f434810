#pragma once
// The installer's end of a unit served on a pty, in real time: a termios device opened as the
// installer opens its port, talked to with raw writes and reads.
#include <stdlib.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/SerialDevice.h"

// Long enough for a reply on a loaded machine; waits end as soon as the reply is complete.
constexpr uint64_t kPtyReplyMs = 10000;
constexpr const char* kBanner309 = "Ziduruzer T2v v3.09\n";

class CPtyPort {
public:
    // Exclusive open, 8N2 at 19200 bit/s, the installer's normal read time-outs.
    bool Open(const std::string& strPath);
    bool Attach(std::unique_ptr<CSerialDevice> pDevice);
    void Close() { m_pDevice.reset(); }
    void SetBaud(DWORD dwBaud);
    void Write(const std::string& strBytes);
    // What arrives until it ends with strEnd, or nTimeoutMs have passed.
    std::string ReadUntil(const std::string& strEnd, uint64_t nTimeoutMs = kPtyReplyMs);
    std::string Exchange(const std::string& strBytes, const std::string& strEnd, uint64_t nTimeoutMs = kPtyReplyMs);
    // Everything that arrives within nMs: to show that nothing does.
    std::string Collect(uint64_t nMs);

private:
    // Reads until done(text) or nTimeoutMs.
    template <typename FDone>
    std::string ReadFor(uint64_t nTimeoutMs, FDone done);

    std::unique_ptr<CSerialDevice> m_pDevice;
};

bool EndsWith(const std::string& str, const std::string& strEnd);

// The lower-case hex the unit's transcript writes bytes in.
std::string TranscriptHex(const std::string& strBytes);

// VIVORA_COM_PORTS for the life of the object, as a user sets it before running the installer.
class CComPortsSetting {
public:
    explicit CComPortsSetting(const std::string& strPaths) { ::setenv("VIVORA_COM_PORTS", strPaths.c_str(), 1); }
    ~CComPortsSetting() { ::unsetenv("VIVORA_COM_PORTS"); }
    CComPortsSetting(const CComPortsSetting&) = delete;
    CComPortsSetting& operator=(const CComPortsSetting&) = delete;
};
