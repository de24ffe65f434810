/*
 * Drives a simulated unit's serial link the way the installer does. COkiBench owns a CUnitBench,
 * built from a named scenario or from given memories plus a fault spec, and a CSerialPort on that
 * bench's platform; every exchange goes through that port. EnterDebug has to come first, since it
 * moves the application into its debug interpreter at speed index 7. SetUp, ReadBanner and
 * ResetSequence make up HandOver, which Connect repeats; once the console is handed over, PassAsk,
 * PassWait and SendDataFrame carry boot loader commands and frames, and ProgramBlock chains them
 * into one block's select, compare and write.
 */
#include "OkiFixture.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "link/LinkChecksum.h"

namespace {
// Speed index that EnterDebug puts into m_nSpeedIndex; LeaveDebug sets it back to 0.
constexpr int kProgrammingSpeed = 7;
// Upper bound on the "dwwvb;" writes in ResetSequence and StartNewLoader, so a board that never
// prompts still ends the loop.
constexpr int kResetWrites = 12;
// Per-write wait in ResetSequence, long enough for a board coming out of reset to answer.
constexpr UINT kPromptWaitMs = 2500;
// Byte cap for WriteAndCollect and for the extra banner line in ReadBanner; acLine there is one
// byte larger to hold the terminator.
constexpr int kMostCollected = 40;

// Throws with the bench's error text rather than returning null, because the constructor's m_port
// initializer dereferences the result at once.
std::unique_ptr<CUnitBench> ScenarioBench(const std::string& strScenario, const std::string& strFaults)
{
    std::string strError;
    std::unique_ptr<CUnitBench> pBench = CUnitBench::ForScenario(strScenario, strFaults, &strError);
    if (!pBench)
        throw std::invalid_argument(strError);
    return pBench;
}

// The fault text is parsed before the bench is built, so a bad spec throws and no bench exists.
std::unique_ptr<CUnitBench> MemoriesBench(const CUnitMemories& memories, const std::string& strFaults)
{
    CFaultSpec faults;
    std::string strError;
    if (!ParseFaultSpec(strFaults, &faults, &strError))
        throw std::invalid_argument(strError);
    return std::make_unique<CUnitBench>(memories, true, faults);
}
}  // namespace

// m_pBench is declared before m_port, so it is built first and Platform() is called on a live
// bench.
COkiBench::COkiBench(const std::string& strScenario, const std::string& strFaults)
    : m_pBench(ScenarioBench(strScenario, strFaults)), m_port(m_pBench->Platform())
{
    m_port.m_strPortName = UNIT_BENCH_DEFAULT_PORT;
}

COkiBench::COkiBench(const CUnitMemories& memories, const std::string& strFaults)
    : m_pBench(MemoriesBench(memories, strFaults)), m_port(m_pBench->Platform())
{
    m_port.m_strPortName = UNIT_BENCH_DEFAULT_PORT;
}

// Order matters: "SSB7" is sent at the port's current speed, and only then is the port
// reconfigured to index 7 before "S3478.9". Each ASSERT returns from this void function on
// failure, so the caller's test stops there.
void COkiBench::EnterDebug()
{
    std::string strError;
    if (!m_port.IsPortOpen()) {
        ASSERT_EQ(m_port.ReopenPort(&strError), 1) << strError;
    }
    ASSERT_EQ(m_port.WriteToVOVAndWait("SSB7\n", 5, 500), 1);
    m_port.m_nSpeedIndex = kProgrammingSpeed;
    ASSERT_EQ(m_port.ConfigurePort(), 1);
    ASSERT_EQ(m_port.WriteToVOVAndWait("S3478.9\n", 8, 2000), 1);
}

// Waits 2500 ms after "dx" before dropping to speed index 0, so the switch happens after the unit
// has changed speed.
void COkiBench::LeaveDebug()
{
    ASSERT_TRUE(Wait("dx\n", 500));
    m_port.Delay(2500);
    m_port.m_nSpeedIndex = 0;
    ASSERT_EQ(m_port.ConfigurePort(), 1);
}

bool COkiBench::SetUp()
{
    return Wait("dwbv1\n") && Wait("dwav0\n") && Wait("dwdv0\n");
}

// The buffer is one byte larger than nReplySize and zero-filled, so the reply is always
// terminated; it is returned up to its first NUL.
std::string COkiBench::Ask(const std::string& strCommand, UINT nTimeout, int nReplySize, int bSkipNewline,
                           int nRetries)
{
    std::vector<char> acReply(size_t(nReplySize) + 1);
    m_port.WriteToVOVAndWaitFor(strCommand.data(), int(strCommand.size()), nTimeout, acReply.data(), nReplySize,
                                bSkipNewline, nRetries);
    return acReply.data();
}

bool COkiBench::Wait(const std::string& strCommand, UINT nTimeout)
{
    return m_port.WriteToVOVAndWait(strCommand.data(), int(strCommand.size()), nTimeout) == 1;
}

// The reply to "dwwvb;" is discarded. When "DVB BOOT" is missing from the "V" reply, one more line
// of up to 40 bytes is read and appended, for a banner that arrives late or in parts.
// ParseBootBanner gives the verdict and leaves the port's hardware flags that the tests read
// afterwards.
bool COkiBench::ReadBanner(std::string* pstrBanner)
{
    Ask("dwwvb;\n", 50, 3, 0, 0);
    std::string strBanner = Ask("dwwvV;\n", 100, 40, 1, 3);
    if (strBanner.find("DVB BOOT") == std::string::npos) {
        char acLine[kMostCollected + 1] = {};
        m_port.ReadReplyLine(200, acLine, kMostCollected);
        strBanner += acLine;
    }
    if (pstrBanner != nullptr)
        *pstrBanner = strBanner;
    return m_port.ParseBootBanner(strBanner) == 1;
}

// The loop ends on timeout, on 40 bytes, or on a reply of at least 3 bytes that ends in a newline:
// "\n" or "\n\n" keeps it reading, while "\n!\n" stops it.
std::string COkiBench::WriteAndCollect(const std::string& strBytes, UINT nTimeout)
{
    m_port.WritePort(strBytes.data(), int(strBytes.size()));
    std::string strGot;
    const uint64_t nStart = m_port.NowMs();
    while (m_port.NowMs() - nStart < nTimeout && strGot.size() < size_t(kMostCollected) &&
           !(strGot.size() >= 3 && strGot.back() == '\n')) {
        char c = 0;
        DWORD nRead = 0;
        if (m_port.ReadPort(&c, 1, &nRead) && nRead == 1)
            strGot += c;
    }
    return strGot;
}

// If the first "dR3" draws "Invalid Command", the marker string is returned at once. Otherwise the
// reply to "dR0" opens the returned string. Up to 12 collections of 2500 ms each follow, until the
// last non-empty one holds "!\n"; an empty collection does not overwrite strLast.
std::string COkiBench::ResetSequence()
{
    if (Ask("dR3\n", 50, 40, 0, 0).find("Invalid Command") != std::string::npos)
        return "no reset lines";
    Wait("dR3\n");
    std::string strReplies = Ask("dR0\n", 1000, 2, 1, 3);
    Wait("dR4\n");
    m_port.WritePort("dwwvb;\n", 7);
    std::string strLast;
    for (int i = 0; i < kResetWrites && strLast.find("!\n") == std::string::npos; ++i) {
        const std::string strGot = WriteAndCollect("dwwvb;\n", kPromptWaitMs);
        strLast = strGot.empty() ? strLast : strGot;
        strReplies += strGot;
    }
    return strReplies;
}

// Returns false when set-up fails. A banner that is already readable ends the pass without a
// reset; only with bReset does it reset and read again.
bool COkiBench::HandOver(bool bReset)
{
    if (!SetUp())
        return false;
    if (ReadBanner())
        return true;
    if (!bReset)
        return false;
    ResetSequence();
    return ReadBanner();
}

// Up to three attempts at the port's current speed. The boot loader state succeeds at once. The
// debug state gets up to three hand-over passes with reset, each run only while the state is still
// debug.
bool COkiBench::Connect()
{
    for (int nAttempt = 0; nAttempt < 3; ++nAttempt) {
        if (m_port.CheckConnectTo(m_port.m_nSpeedIndex) != 1)
            continue;
        if (m_port.m_nPortState == PORT_STATE_BOOT_LOADER)
            return true;
        for (int nPass = 0; nPass < 3 && m_port.m_nPortState == PORT_STATE_DEBUG; ++nPass)
            if (HandOver(true))
                return true;
    }
    return false;
}

// strtoul in base 16 skips the leading newline, so "\nc2\n" becomes 0xc2. The last two replies
// form a 16-bit value: "\n40\n" and "\n12\n" give 0x4012. The verdict needs 0xc2 first, anything
// but 0xc2 second, and that value among the four listed.
bool COkiBench::ReadsVariant24(std::string (*pastrReplies)[4])
{
    const char* apszReads[] = {"dwwvh90ff;\n", "dwwvh92ff;\n", "dwwvhb2ea;\n", "dwwvhb2eb;\n"};
    unsigned anValue[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        const std::string strReply = Ask(apszReads[i], 50, 4, 0, 3);
        anValue[i] = unsigned(std::strtoul(strReply.c_str(), nullptr, 16));
        if (pastrReplies != nullptr)
            (*pastrReplies)[i] = strReply;
    }
    const unsigned nOption = anValue[2] * 256 + anValue[3];
    return anValue[0] == 0xc2 && anValue[1] != 0xc2 &&
           (nOption == 0 || nOption == 0x4000 || nOption == 0x4002 || nOption == 0x4012);
}

// After "dwwvB;" and "dwwvb;" with their pauses, up to 12 collections of 800 ms run until a prompt
// appears. The final "V" ask does not skip a newline, so the banner comes back with its leading
// "\n".
std::string COkiBench::StartNewLoader()
{
    if (!SetUp())
        return "no set-up";
    m_port.WritePort("dwwvB;\n", 7);
    m_port.Delay(300);
    m_port.WritePort("dwwvb;\n", 7);
    m_port.Delay(2000);
    std::string strLast;
    for (int i = 0; i < kResetWrites && strLast.find("!\n") == std::string::npos; ++i)
        strLast = WriteAndCollect("dwwvb;\n", 800);
    Ask("dwwvb;\n", 50, 4, 0, 3);
    return Ask("dwwvV;\n", 100, 40, 0, 3);
}

std::string COkiBench::PassAsk(const std::string& strCommand, UINT nTimeout, int nReplySize)
{
    std::vector<char> acReply(size_t(nReplySize) + 1);
    m_port.PassThroughAndWaitFor(strCommand.data(), int(strCommand.size()), nTimeout, acReply.data(), nReplySize);
    return acReply.data();
}

bool COkiBench::PassWait(const std::string& strCommand, UINT nTimeout)
{
    return m_port.PassThroughAndWait(strCommand.data(), int(strCommand.size()), nTimeout) == 1;
}

// Frame layout: header, ';', the data, then a 4-byte little-endian checksum over the data alone.
// bSpoilChecksum flips its low bit. The send timeout is size*100/32 ms, so 2048 bytes get 6400 ms.
// The checksum table is built before LinkChecksum is used.
bool COkiBench::SendDataFrame(char cHeader, const std::vector<BYTE>& abData, bool bSpoilChecksum)
{
    std::vector<uint8_t> abFrame{uint8_t(cHeader), ';'};
    abFrame.insert(abFrame.end(), abData.begin(), abData.end());
    BuildLinkChecksumTable();
    abFrame.resize(abFrame.size() + 4);
    CSerialPort::PutU32LE(&abFrame[abFrame.size() - 4],
                          LinkChecksum(abData.data(), abData.size()) ^ (bSpoilChecksum ? 1 : 0));
    return m_port.SendFrame(abFrame.data(), int(abFrame.size()), UINT(abData.size() * 100 / 32)) == 1;
}

// "%c%2x" pads to two hex digits, so block 12 gives "s c\n" and block 0x26 gives "S26\n"; four
// bytes are sent. If the read-back number differs, the block fails. If the checksums match, the
// block is skipped with no write. Otherwise each of three attempts prepares with F/f (6000 or 400
// ms), sends the frame and asks "X"; all three must answer for the block to be written.
COkiBench::EBlockResult COkiBench::ProgramBlock(bool bExternal, int nBlock, const std::vector<BYTE>& abData)
{
    char szSelect[16];
    std::snprintf(szSelect, sizeof szSelect, "%c%2x\n", bExternal ? 'S' : 's', unsigned(nBlock));
    PassWait(std::string(szSelect, 4), 200);
    if (std::strtol(PassAsk(bExternal ? "T\n" : "t\n", 100, 3).c_str(), nullptr, 16) != nBlock)
        return BLOCK_FAILED;
    BuildLinkChecksumTable();
    const std::string strSum = PassAsk(bExternal ? "K\n" : "k\n", 100, 9);
    if (std::strtoul(strSum.c_str(), nullptr, 16) == LinkChecksum(abData.data(), abData.size()))
        return BLOCK_SKIPPED;
    for (int nAttempt = 0; nAttempt < 3; ++nAttempt) {
        m_port.Delay(100);
        if (PassAsk(bExternal ? "F\n" : "f\n", bExternal ? 6000 : 400, 2) == "\n" &&
            SendBlockFrame(bExternal, abData) && PassAsk("X\n", 100, 2) == "\n")
            return BLOCK_WRITTEN;
        m_port.Delay(500);
    }
    return BLOCK_FAILED;
}

// The offset and length come from OkiBlockArea; an unknown block gives an empty vector.
std::vector<BYTE> COkiBench::Block(bool bExternal, int nBlock)
{
    const EUnitMemory eFlash = bExternal ? UM_OKI_EXTERNAL_FLASH : UM_OKI_INTERNAL_FLASH;
    COkiFlashArea area{};
    if (!OkiBlockArea(eFlash, nBlock, &area))
        return {};
    const std::vector<BYTE>& ab = Flash(eFlash);
    return std::vector<BYTE>(ab.begin() + std::ptrdiff_t(area.m_nOffset),
                             ab.begin() + std::ptrdiff_t(area.m_nOffset + area.m_nBytes));
}

// Reads until the deadline whatever arrives, so each call takes the full nMs and shows stray or
// missing bytes.
std::string RawExchange(COkiBench& bench, const std::string& strBytes, uint64_t nMs)
{
    CSerialPort& port = bench.Port();
    port.WritePort(strBytes.data(), int(strBytes.size()));
    std::string strGot;
    const uint64_t nEnd = port.NowMs() + nMs;
    while (port.NowMs() < nEnd) {
        char ac[64];
        DWORD nRead = 0;
        if (port.ReadPort(ac, sizeof ac, &nRead))
            strGot.append(ac, nRead);
    }
    return strGot;
}

// A linear congruential step per byte, keeping its top 8 bits; the same seed always gives the same
// bytes.
std::vector<BYTE> SeededBytes(size_t nLength, uint32_t dwSeed)
{
    std::vector<BYTE> ab(nLength);
    uint32_t dw = dwSeed;
    for (BYTE& b : ab) {
        dw = dw * 1664525u + 1013904223u;
        b = BYTE(dw >> 24);
    }
    return ab;
}
