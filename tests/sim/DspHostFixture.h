#pragma once
// The installer's side of the DSP host commands through a CSerialPort, in the forms its
// flash programming sends them: asked commands with their replies, fills of the staging
// buffer in runs of up to 13 words with their echoes, checksums, and the erase and block
// write routines with their completion polls.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "UnitBenchFixture.h"
#include "link/SerialPort.h"

class CDspHost {
public:
    static constexpr uint32_t STAGING_BUFFER = 0x1000;
    static constexpr int POLL_LIMIT = 1000;

    explicit CDspHost(CSerialPort& port) : m_port(port) {}
    // The reply line to the core's prefix and strCommand ("\n" added), without its newline;
    // empty when none came.
    std::string Ask(int nCore, const std::string& strCommand, UINT nTimeout = 200);
    // Core 0's reply as a number; -2 when none came.
    long AskValue(const std::string& strCommand, UINT nTimeout = 200);
    // Each run's echo must be its second-to-last word.
    bool Fill(uint32_t dwAddress, const uint32_t* pdwWords, size_t nWords);
    long Checksum(int nSpace, uint32_t dwAddress, uint32_t dwCount);
    // Both return the polls the routine took to report done, or -1 when POLL_LIMIT polls
    // did not see it.
    int Erase();
    int WriteBlock(uint32_t dwFlashAddress, uint32_t dwCount);
    // Fill, write, and compare the flash checksum with the link checksum of the words.
    bool ProgramBlock(uint32_t dwFlashAddress, const uint32_t* pdwWords, size_t nWords);

private:
    int PollUntilDone(const char* pszPoll);

    CSerialPort& m_port;
};

// The link checksum of words stored 4 bytes each, little-endian.
uint32_t WordsChecksum(const uint32_t* pdwWords, size_t nWords);

// The application at 115200 bit/s with no-wait reads, as the installer's DSP flash
// programming finds and leaves the port.
void ToProgrammingSpeed(CSerialPort& port);

class CDspProgrammingTest : public ::testing::Test {
protected:
    void Start(const std::string& strScenario, const std::string& strFaults = "");
    CSerialPort& Port() { return m_pBenchPort->Port(); }
    CUnitBench& Bench() { return m_pBenchPort->Bench(); }

    std::unique_ptr<CBenchPort> m_pBenchPort;
    std::unique_ptr<CDspHost> m_pDsp;
};

struct CDspReply {
    const char* m_pszLine;
    const char* m_pszReply;
};

// Raw lines to the unit on its bench, each with the reply it must give, in turn.
class CDspBenchTest : public CUnitBenchTest {
protected:
    void ExpectReplies(const std::vector<CDspReply>& aReplies);
};
