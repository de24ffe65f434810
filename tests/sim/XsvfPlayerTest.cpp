/*
 * Plays XSVF streams through CXsvfPlayer against a simulated CPLD on its JTAG TAP and checks the
 * result code, the instruction or TAP state left behind, programmed rows and the modelled elapsed
 * time. PlayXsvf plays a whole stream at once. A CXsvfPlayer takes bytes in any number of Feed
 * calls and reports through Result and ElapsedMicroseconds. Every case builds a fresh CCpldOnTap,
 * so no state carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "sim/XsvfFixture.h"
#include "sim/XsvfPlayer.h"

namespace {
// Header, then the ID check of 0x59604093 under mask 0FFFFFFF.
const char kIdCheck[] = "07 00 12 00 12 01 02 08 FE 08 00 00 00 20 01 0F FF FF FF 09 00 00 00 00 F9 60 40 93 00";

// Takes the left side by value and appends to that copy, so the bytes of both operands survive and
// chains such as a + b + c read left to right.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Encodes the bits as a single XSVF vector, in the form AppendXsvfVector writes for a register of
// that length.
std::vector<uint8_t> Vector(const JtagBits& bits)
{
    std::vector<uint8_t> bytes;
    AppendXsvfVector(bytes, bits);
    return bytes;
}

struct CVectorCase {
    const char* m_pszBytes;
    int m_nResult;
    // The instruction the CPLD holds when playback stops. A stream that fails before loading one
    // leaves the IDCODE instruction in place.
    uint8_t m_nInstruction;  // afterwards
};
}  // namespace

TEST(XsvfPlayer, Vectors)
{
    // Each stream ends either with a command byte the player rejects, a size or state it refuses,
    // or a complete stream. The third column shows whether an instruction scan took effect before
    // the end.
    const CVectorCase cases[] = {
        {"00", XSVF_SUCCESS, cpld::kIrIdCode},
        {kIdCheck, XSVF_SUCCESS, cpld::kIrIdCode},
        {"07 00 12 00 12 01 02 08 FE 08 00 00 00 20 01 FF FF FF FF 09 00 00 00 00 A9 60 40 93 00", XSVF_TDO_MISMATCH,
         cpld::kIrIdCode},
        {"05", XSVF_ILLEGAL_COMMAND, cpld::kIrIdCode},
        {"06", XSVF_ILLEGAL_COMMAND, cpld::kIrIdCode},
        {"18", XSVF_ILLEGAL_COMMAND, cpld::kIrIdCode},
        {"FF", XSVF_ILLEGAL_COMMAND, cpld::kIrIdCode},
        {"12 10", XSVF_ILLEGAL_STATE, cpld::kIrIdCode},
        {"13 02", XSVF_ILLEGAL_STATE, cpld::kIrIdCode},
        {"14 02", XSVF_ILLEGAL_STATE, cpld::kIrIdCode},
        {"17 01 10 00 00 00 01 00", XSVF_ILLEGAL_STATE, cpld::kIrIdCode},
        {"08 FF FF FF FF", XSVF_DATA_OVERFLOW, cpld::kIrIdCode},
        {"08 00 00 10 01", XSVF_DATA_OVERFLOW, cpld::kIrIdCode},
        {"08 00 00 10 00 00", XSVF_SUCCESS, cpld::kIrIdCode},
        {"15 10 01", XSVF_DATA_OVERFLOW, cpld::kIrIdCode},
        {"12 00", XSVF_UNKNOWN_ERROR, cpld::kIrIdCode},
        {"16 48 69 00 00", XSVF_SUCCESS, cpld::kIrIdCode},
        {"15 00 08 FE 00", XSVF_SUCCESS, cpld::kIrIdCode},
        {"15 00 08 E8 00", XSVF_SUCCESS, cpld::kIrIspEnable},
        {"02 08 E8 00", XSVF_SUCCESS, cpld::kIrIspEnable},
        {"02 08 E8 12 00 00", XSVF_SUCCESS, cpld::kIrIdCode},
    };
    for (const CVectorCase& c : cases) {
        SCOPED_TRACE(c.m_pszBytes);
        CCpldOnTap target;
        EXPECT_EQ(PlayXsvf(target.m_tap, XsvfBytesFromHex(c.m_pszBytes)), c.m_nResult);
        EXPECT_EQ(target.m_cpld.Instruction(), c.m_nInstruction);
    }
}

TEST(XsvfPlayer, EveryShorterStreamFailsAsUnfinished)
{
    // The comment command placed in front checks that comment bytes count toward being unfinished
    // as well.
    const std::vector<uint8_t> stream = XsvfBytesFromHex(std::string("16 61 62 00 ") + kIdCheck);
    // Every strict prefix is tried, including the empty one (n = 0). Each must report
    // XSVF_UNKNOWN_ERROR rather than success or a parse error.
    for (size_t n = 0; n < stream.size(); ++n) {
        CCpldOnTap target;
        EXPECT_EQ(PlayXsvf(target.m_tap, std::vector<uint8_t>(stream.begin(), stream.begin() + n)),
                  XSVF_UNKNOWN_ERROR)
            << n << " bytes";
    }
}

TEST(XsvfPlayer, StreamInTwoPiecesPlaysAsWhole)
{
    const std::vector<uint8_t> stream = XsvfBytesFromHex(std::string("16 61 62 00 ") + kIdCheck);
    CCpldOnTap whole;
    CXsvfPlayer reference(whole.m_tap);
    ASSERT_TRUE(reference.Feed(stream.data(), stream.size()));
    // The first Feed returns false for every split point, including zero bytes. Only the second
    // Feed, which completes the stream, returns true.
    for (size_t nSplit = 0; nSplit < stream.size(); ++nSplit) {
        CCpldOnTap target;
        CXsvfPlayer player(target.m_tap);
        EXPECT_FALSE(player.Feed(stream.data(), nSplit)) << nSplit;
        EXPECT_TRUE(player.Feed(stream.data() + nSplit, stream.size() - nSplit)) << nSplit;
        EXPECT_EQ(player.Result(), XSVF_SUCCESS) << nSplit;
        // The elapsed time must match the single-Feed reference exactly, so splitting the input
        // must not add or drop any modelled TCK or wait.
        EXPECT_EQ(player.ElapsedMicroseconds(), reference.ElapsedMicroseconds()) << nSplit;
    }
}

TEST(XsvfPlayer, BytesAfterCompleteAreIgnored)
{
    // 0xFF alone is an illegal command (see the Vectors table). A success here therefore shows
    // that bytes after completion are never parsed.
    const std::vector<uint8_t> padding(300, 0xFF);
    CCpldOnTap target;
    CXsvfPlayer player(target.m_tap);
    EXPECT_TRUE(player.Feed(XsvfBytesFromHex(kIdCheck).data(), XsvfBytesFromHex(kIdCheck).size()));
    EXPECT_TRUE(player.Feed(padding.data(), padding.size()));
    // EndOfStream after completion must not turn the finished result into the unfinished error.
    player.EndOfStream();
    EXPECT_EQ(player.Result(), XSVF_SUCCESS);

    CCpldOnTap padded;
    EXPECT_EQ(PlayXsvf(padded.m_tap, XsvfBytesFromHex(kIdCheck) + padding), XSVF_SUCCESS);
}

namespace {
// ISP on, bulk erase, then its status retried: the erase needs 200000 us in Run-Test/Idle.
struct CRetryCase {
    const char* m_pszRunTest;
    const char* m_pszRepeat;
    int m_nResult;
};
}  // namespace

TEST(XsvfPlayer, StatusCheckRetriedWithGrowingWait)
{
    const CRetryCase cases[] = {
        // 50000 after each XSIR, then 62500 and 78125: done on the third attempt.
        {"00 00 C3 50", "02", XSVF_SUCCESS},
        {"00 00 C3 50", "01", XSVF_MAX_RETRIES},
        {"00 00 C3 50", "00", XSVF_TDO_MISMATCH},
        {"00 00 00 00", "FF", XSVF_MAX_RETRIES},
    };
    for (const CRetryCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_pszRunTest) + " / " + c.m_pszRepeat);
        const std::string strStream = std::string("12 00 12 01 02 08 E8 04 ") + c.m_pszRunTest +
                                      " 02 08 ED 02 08 E2 08 00 00 00 02 01 03 07 " + c.m_pszRepeat +
                                      " 09 00 01 00";
        CCpldOnTap target;
        // Every row starts at zero. Row 0 reading 0xFF afterwards can only come from the bulk
        // erase in the stream.
        target.m_cpld.LoadConfiguration(CCpld::Rows(cpld::kRowCount, std::vector<uint8_t>(cpld::kRowBytes, 0)));
        CXsvfPlayer player(target.m_tap);
        const std::vector<uint8_t> stream = XsvfBytesFromHex(strStream);
        player.Feed(stream.data(), stream.size());
        EXPECT_EQ(player.Result(), c.m_nResult);
        const bool bErased = target.m_cpld.ConfigurationRows()[0][0] == 0xFF;
        // The erase must take effect exactly when the status check finally matches, and never on
        // the MAX_RETRIES or TDO_MISMATCH paths.
        EXPECT_EQ(bErased, c.m_nResult == XSVF_SUCCESS);
        if (c.m_nResult == XSVF_SUCCESS) {
            // The waits, the last one after the match, plus a few hundred TCKs.
            const uint64_t nWaits = 50000 + 50000 + 62500 + 78125 + 78125;
            EXPECT_GE(player.ElapsedMicroseconds(), nWaits);
            // The upper bound allows only 200 us for all the TCK edges, so an extra wait anywhere
            // would fail this test.
            EXPECT_LT(player.ElapsedMicroseconds(), nWaits + 200);
        }
    }
}

namespace {
struct CEndStateCase {
    const char* m_pszBytes;
    ETapState m_state;
};
}  // namespace

TEST(XsvfPlayer, EndStates)
{
    const CEndStateCase cases[] = {
        {"02 08 FF 00", TAP_IDLE},
        {"13 01 02 08 FF 00", TAP_PAUSE_IR},
        {"13 01 04 00 00 00 01 02 08 FF 00", TAP_IDLE},  // a wait goes on to Run-Test/Idle
        {"08 00 00 00 01 01 00 03 00 00", TAP_IDLE},
        {"14 01 08 00 00 00 01 01 00 03 00 00", TAP_PAUSE_DR},
        {"08 00 00 00 08 0C 00 00", TAP_SHIFT_DR},
        {"08 00 00 00 08 0C 00 0D 00 00", TAP_SHIFT_DR},
        {"14 01 08 00 00 00 08 0C 00 0E 00 00", TAP_PAUSE_DR},
        {"12 0D 00", TAP_PAUSE_IR},
        {"17 06 03 00 00 00 10 00", TAP_CAPTURE_DR},
    };
    for (const CEndStateCase& c : cases) {
        SCOPED_TRACE(c.m_pszBytes);
        CCpldOnTap target;
        // Each stream must first play to success. Only then does the state it leaves the TAP in
        // mean anything.
        EXPECT_EQ(PlayXsvf(target.m_tap, XsvfBytesFromHex(c.m_pszBytes)), XSVF_SUCCESS);
        EXPECT_EQ(target.m_tap.State(), c.m_state);
    }
}

TEST(XsvfPlayer, XwaitWaitsInItsState)
{
    CCpldOnTap target;
    CXsvfPlayer player(target.m_tap);
    const std::vector<uint8_t> stream = XsvfBytesFromHex("17 06 01 00 01 00 00 00");
    player.Feed(stream.data(), stream.size());
    // Reset, to Pause-DR, the wait, on to Run-Test/Idle.
    EXPECT_EQ(player.ElapsedMicroseconds(), 5u + 5u + 65536u + 3u);
}

TEST(XsvfPlayer, PiecesShiftOneLongRegisterComparingAllBits)
{
    // The 32-bit IDCODE register read 8 bits at a time, lowest byte first.
    const std::string strPieces = "0F 00 93 10 00 40 10 00 60 11 00 ";
    CCpldOnTap target;
    EXPECT_EQ(PlayXsvf(target.m_tap, XsvfBytesFromHex("08 00 00 00 08 " + strPieces + "59 00")), XSVF_SUCCESS);
    CCpldOnTap other;
    // The second stream adds a TDO mask before the same pieces and changes the final piece. It
    // must still mismatch, because piecewise shifts compare every bit.
    EXPECT_EQ(PlayXsvf(other.m_tap, XsvfBytesFromHex("08 00 00 00 08 01 0F " + strPieces + "49 00")), XSVF_TDO_MISMATCH)
        << "the mask does not apply";
}

TEST(XsvfPlayer, SdrIncProgramsConsecutiveRows)
{
    // The status and address bits come before the row data in the row register.
    const int nFieldBits = cpld::kStatusBits + cpld::kAddressBits;
    // The address field of the highest row, with status and row bits all zero. It marks which bits
    // XSDRINC increments.
    const JtagBits addressMask = RowRegisterBits(cpld::kRowCount - 1, {});
    JtagBits dataMask(cpld::kRowRegisterBits, true);
    // Only the row-data bits are marked as data, so the increment never touches them.
    std::fill(dataMask.begin(), dataMask.begin() + nFieldBits, false);
    std::vector<std::vector<uint8_t>> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(std::vector<uint8_t>(cpld::kRowBytes, uint8_t(0x35 * (i + 1))));
    std::vector<uint8_t> pieces;
    for (int i = 1; i < 3; ++i) {
        // Only the data part of rows 1 and 2 goes into the pieces. The player supplies the
        // incremented address in front of each.
        const JtagBits bits = RowRegisterBits(0, rows[i]);
        pieces = pieces + Vector(JtagBits(bits.begin() + nFieldBits, bits.end()));
    }
    const std::vector<uint8_t> stream =
        XsvfBytesFromHex("12 00 12 01 02 08 E8 04 00 00 07 D0 02 08 EA 08 00 00 00 CB 01") +
        Vector(JtagBits(cpld::kRowRegisterBits)) + XsvfBytesFromHex("0A") + Vector(addressMask) + Vector(dataMask) +
        XsvfBytesFromHex("0B") + Vector(RowRegisterBits(7, rows[0])) + XsvfBytesFromHex("02") + pieces + XsvfBytesFromHex("00");
    CCpldOnTap target;
    EXPECT_EQ(PlayXsvf(target.m_tap, stream), XSVF_SUCCESS);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(target.m_cpld.ConfigurationRows()[7 + i], rows[i]) << i;
    // Row 10 must stay at 0xFF, which shows the increment stopped after the two pieces given.
    EXPECT_EQ(target.m_cpld.ConfigurationRows()[10], std::vector<uint8_t>(cpld::kRowBytes, 0xFF));
}
