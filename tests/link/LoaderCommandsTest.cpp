/*
 * Tests CSerialPort's one-command loader routines against a unit that starts in the "loader"
 * program at speed index 0. A parameterised table gives each routine's exact bytes, send count and
 * time-out when the loader is silent. Single tests then check how replies are decoded. They also
 * check how the EEPROM byte write loops over read, write and read-back, with each step preceded by
 * setting the address.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UnitLinkFixture.h"
#include "link/IspLoader.h"

namespace {
using Strings = std::vector<std::string>;

class CLoaderCommandsTest : public CUnitLinkTest {
protected:
    void SetUp() override
    {
        CUnitLinkTest::SetUp();
        m_strProgram = "loader";
        OpenAtSpeed(0);
    }
};

// One routine: the call, the bytes of each send, how many sends a silent loader sees, and the
// time-out in ms waited after each.
struct CCommandCase {
    const char* m_pszName;
    std::function<int(CSerialPort&)> m_call;
    std::string m_strBytes;
    int m_nSends;  // by a loader that never answers
    UINT m_nTimeout;
};

const BYTE kPage[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// Output targets for the table's lambdas, which capture nothing.
BYTE g_abScratch[4];
WORD g_wScratch;

// Every routine except the page load sends four times. Write commands use the lower-case letter,
// and addresses go high byte first, so 0x1234 is sent as 12 34. The page load sends C, the count
// 0x10 (16 words), then the 32 bytes, once, with a 1000 ms wait. Chip erase waits 8000 ms instead
// of 100 on model 12.
const CCommandCase kCommandCases[] = {
    {"EnterProgrammingMode", [](CSerialPort& p) { return p.LoaderEnterProgramming(); }, "P", 4, 100},
    {"ReadSignature", [](CSerialPort& p) { return p.LoaderReadSignature(g_abScratch); }, "s", 4, 80},
    {"ReadFuseRegister", [](CSerialPort& p) { return p.LoaderReadFuse('J', g_abScratch); }, "J", 4, 20},
    {"WriteOldLoadersFuseByte", [](CSerialPort& p) { return p.LoaderWriteFuse('F', LOADER_OLD_FUSE_BYTE); },
     "f\xB7", 4, 100},
    {"WriteFuseRegister", [](CSerialPort& p) { return p.LoaderWriteFuse('G', 0xD9); }, "g\xD9", 4, 100},
    {"ChipErase", [](CSerialPort& p) { return p.LoaderChipErase(); }, "e", 4, 100},
    {"ChipEraseOfAFlashProgrammerModel",
     [](CSerialPort& p) {
         // The model is set before the call, since the erase time-out is chosen from it.
         p.m_nModel = 12;
         return p.LoaderChipErase();
     },
     "e", 4, 8000},
    {"SetAddress", [](CSerialPort& p) { return p.LoaderSetAddress(0x1234, LOADER_ADDRESS_VERIFY_MS); },
     "a\x12\x34", 4, 120},
    {"SetExtendedAddress", [](CSerialPort& p) { return p.LoaderSetExtendedAddress(0x01); }, std::string("n\x01", 2),
     4, 300},
    {"LoadPageWords", [](CSerialPort& p) { return p.LoaderLoadPageWords(kPage); },
     std::string("C\x10", 2) + std::string(kPage, kPage + 32), 1, 1000},
    {"WritePage", [](CSerialPort& p) { return p.LoaderWritePage(0x0180); }, std::string("m\x01\x80", 3), 4, 200},
    {"ReadFlashWord", [](CSerialPort& p) { return p.LoaderReadFlashWord(&g_wScratch); }, "R", 4, 150},
    {"ReadEepromByte", [](CSerialPort& p) { return p.LoaderReadEEPROM(g_abScratch); }, "D", 4, 45},
    {"WriteEepromByte", [](CSerialPort& p) { return p.LoaderWriteEEPROM(0x5A); }, "d\x5A", 4, 45},
    {"VerificationMarker", [](CSerialPort& p) { return p.LoaderMarker('x'); }, "x", 4, 45},
};

class CLoaderCommand : public CLoaderCommandsTest, public ::testing::WithParamInterface<CCommandCase> {};
}  // namespace

TEST_P(CLoaderCommand, BytesAndTimeOutToASilentLoader)
{
    const CCommandCase& c = GetParam();
    const uint64_t nStartNs = m_clock.NowNs();
    EXPECT_EQ(c.m_call(m_port), 0);
    EXPECT_EQ(Writes(), Strings(size_t(c.m_nSends), c.m_strBytes));
    auto bursts = m_unit.Bursts();
    // Each send waits out the time-out (within one empty read) before the next.
    for (size_t i = 1; i < bursts.size(); ++i) {
        uint64_t nGap = bursts[i].m_nStartNs - bursts[i - 1].m_nEndNs;
        EXPECT_GE(nGap, c.m_nTimeout * kMsNs) << i;
        EXPECT_LT(nGap, (c.m_nTimeout + 7) * kMsNs) << i;
    }
    // The last send also waits out its time-out before the routine returns 0.
    EXPECT_GE(m_clock.NowNs() - nStartNs, c.m_nSends * c.m_nTimeout * kMsNs);
}

INSTANTIATE_TEST_SUITE_P(Cases, CLoaderCommand, ::testing::ValuesIn(kCommandCases),
                         [](const auto& param) { return std::string(param.param.m_pszName); });

TEST_F(CLoaderCommandsTest, RepliesAreTakenWholeAndTheFlashWordHighByteFirst)
{
    // Each rule answers one command, so the replies can be checked in order.
    Rule("loader", kAnyBaud, "s", "\x1E\x98\x01");
    Rule("loader", kAnyBaud, "R", "\x12\x34");
    Rule("loader", kAnyBaud, "G", "\xFD");
    Rule("loader", kAnyBaud, "P", "\r");
    BYTE abSignature[3] = {};
    ASSERT_EQ(m_port.LoaderReadSignature(abSignature), 1);
    EXPECT_EQ(abSignature[0], 0x1E);
    EXPECT_EQ(abSignature[1], 0x98);
    EXPECT_EQ(abSignature[2], 0x01);
    WORD wWord = 0;
    ASSERT_EQ(m_port.LoaderReadFlashWord(&wWord), 1);
    // The two reply bytes become the word, high byte first.
    EXPECT_EQ(wWord, 0x1234);
    BYTE bFuse = 0;
    // Reading a fuse sends its register letter as given, whereas writing sends it in lower case.
    ASSERT_EQ(m_port.LoaderReadFuse('G', &bFuse), 1);
    EXPECT_EQ(bFuse, 0xFD);
    // A carriage return acknowledges the programming command.
    EXPECT_EQ(m_port.LoaderEnterProgramming(), 1);
    EXPECT_EQ(Writes(), (Strings{"s", "R", "G", "P"}));
}

namespace {
// What the byte reads before and after a write, the expected result, and how many reads and writes
// are sent.
struct CEepromCase {
    const char* m_pszName;
    std::string m_strBefore;  // what "D" reads before a write; empty: nothing comes back
    std::string m_strAfter;   // and after it
    int m_nResult;
    size_t m_nReads;
    size_t m_nWrites;
};

// Each round reads the byte and writes only if it differs. For WrittenAndReadBack: read 0x11,
// write, read 0x5A, giving 2 reads and 1 write. A byte that never changes gives six rounds of read
// and write, then 0.
const CEepromCase kEepromCases[] = {
    {"AlreadyHoldsTheValue", "\x5A", "\x5A", 1, 1, 0},
    {"WrittenAndReadBack", "\x11", "\x5A", 1, 2, 1},
    {"NeverTakesTheValue", "\x11", "\x11", 0, 6, 6},
};

class CEepromByte : public CLoaderCommandsTest, public ::testing::WithParamInterface<CEepromCase> {};
}  // namespace

TEST_P(CEepromByte, WritesUntilItReadsBack)
{
    const CEepromCase& c = GetParam();
    const std::string strAddress("a\x00\x10", 3);
    // The empty program name lets the address rule answer in both programs, before and after the
    // write.
    Rule("", kAnyBaud, strAddress, "\r");
    Rule("loader", kAnyBaud, "D", c.m_strBefore);
    Rule("loader", kAnyBaud, "d\x5A", "\r", "written");
    Rule("written", kAnyBaud, "D", c.m_strAfter);
    Rule("written", kAnyBaud, "d\x5A", "\r");
    EXPECT_EQ(m_port.WriteLoaderEEPROMByte(0x5A, 0x0010), c.m_nResult);
    EXPECT_EQ(Count("D"), c.m_nReads);
    EXPECT_EQ(Count("d\x5A"), c.m_nWrites);
    // Every read and every write is preceded by its own address command.
    EXPECT_EQ(Count(strAddress), c.m_nReads + c.m_nWrites);
}

INSTANTIATE_TEST_SUITE_P(Cases, CEepromByte, ::testing::ValuesIn(kEepromCases),
                         [](const auto& param) { return std::string(param.param.m_pszName); });

TEST_F(CLoaderCommandsTest, ASilentLoaderNeverConfirmsAZeroByte)
{
    // With nothing read back, the wanted zero byte must not count as read.
    EXPECT_EQ(m_port.WriteLoaderEEPROMByte(0x00, 0x0010), 0);
}

TEST_F(CLoaderCommandsTest, AnUnacknowledgedAddressNeitherConfirmsNorWritesTheByte)
{
    Rule("loader", kAnyBaud, "D", "\x5A");
    Rule("loader", kAnyBaud, "d\x5A", "\r");
    EXPECT_EQ(m_port.WriteLoaderEEPROMByte(0x5A, 0x0010), 0);
    // Without an address acknowledgement, neither the read nor the write command is sent.
    EXPECT_EQ(Count("D"), 0u);
    EXPECT_EQ(Count("d\x5A"), 0u);
}

TEST_F(CLoaderCommandsTest, ReadEepromByteSetsTheAddressThenReads)
{
    Rule("loader", kAnyBaud, std::string("a\x0F\xF0", 3), "\r");
    Rule("loader", kAnyBaud, "D", "\xA5");
    // The byte read is the return value itself.
    EXPECT_EQ(m_port.ReadLoaderEEPROMByte(0x0FF0), 0xA5);
    EXPECT_EQ(Writes(), (Strings{std::string("a\x0F\xF0", 3), "D"}));
}
