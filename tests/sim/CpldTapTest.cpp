/*
 * Tests the simulated JTAG TAP controller with a CCpld attached through CCpldOnTap. The checks
 * cover the TMS sequences PathTo computes, that GoTo reaches every state from every other, and
 * that five TMS-high clocks reset. They also cover how clocks and waits add to elapsed time, what
 * IR and DR shifts return, and that waiting runs the device only in Run-Test/Idle.
 */
#include <gtest/gtest.h>

#include "sim/XsvfFixture.h"

namespace {
struct CPathCase {
    ETapState m_from;
    ETapState m_to;
    std::vector<bool> m_tms;
};
}  // namespace

TEST(CpldTap, DocumentedPaths)
{
    // For example, from Idle to Shift-DR, TMS 1 enters Select-DR-Scan, 0 enters Capture-DR and 0
    // enters Shift-DR. Going from Reset to Reset still yields five ones.
    const CPathCase cases[] = {
        {TAP_IDLE, TAP_SHIFT_DR, {1, 0, 0}},
        {TAP_IDLE, TAP_SHIFT_IR, {1, 1, 0, 0}},
        {TAP_SHIFT_DR, TAP_IDLE, {1, 1, 0}},
        {TAP_SHIFT_IR, TAP_IDLE, {1, 1, 0}},
        {TAP_PAUSE_DR, TAP_IDLE, {1, 1, 0}},
        {TAP_PAUSE_IR, TAP_IDLE, {1, 1, 0}},
        {TAP_IDLE, TAP_IDLE, {}},
        {TAP_RESET, TAP_RESET, {1, 1, 1, 1, 1}},
        {TAP_SHIFT_DR, TAP_RESET, {1, 1, 1, 1, 1}},
    };
    for (const CPathCase& c : cases)
        EXPECT_EQ(CJtagTap::PathTo(c.m_from, c.m_to), c.m_tms) << int(c.m_from) << " to " << int(c.m_to);
}

TEST(CpldTap, EveryStateReachesEveryStateAndFiveTmsOnesReset)
{
    for (int from = 0; from < TAP_STATE_COUNT; ++from) {
        for (int to = 0; to < TAP_STATE_COUNT; ++to) {
            CCpldOnTap target;
            target.m_tap.GoTo(ETapState(from));
            ASSERT_EQ(target.m_tap.State(), from);
            target.m_tap.GoTo(ETapState(to));
            EXPECT_EQ(target.m_tap.State(), to) << from << " to " << to;
        }
        CCpldOnTap target;
        target.m_tap.GoTo(ETapState(from));
        // In IEEE 1149.1, five clocks with TMS high reach Test-Logic-Reset from any state.
        for (int i = 0; i < 5; ++i)
            target.m_tap.Clock(true, false);
        EXPECT_EQ(target.m_tap.State(), TAP_RESET) << from;
    }
}

TEST(CpldTap, EachClockTakesOneMicrosecondAndWaitsAddTheirTime)
{
    CCpldOnTap target;
    target.m_tap.GoTo(TAP_IDLE);
    target.m_tap.GoTo(TAP_SHIFT_IR);
    target.m_tap.Wait(250);
    // One clock reaches Idle from the starting state, the Idle to Shift-IR path takes 4 clocks
    // ({1,1,0,0}), and the wait adds 250 µs.
    EXPECT_EQ(target.m_tap.ElapsedMicroseconds(), 1u + 4u + 250u);
}

TEST(CpldTap, IrCapturesZeroOneAndUpdatesTheInstruction)
{
    CCpldOnTap target;
    target.m_tap.GoTo(TAP_SHIFT_IR);
    const JtagBits tdi = JtagBitsOf(cpld::kIrIspEnable, cpld::kIrBits);
    JtagBits tdo;
    for (size_t k = 0; k < tdi.size(); ++k)
        tdo.push_back(target.m_tap.Clock(k + 1 == tdi.size(), tdi[k]));
    // The IR capture shifts out the value 1 while the new code shifts in.
    EXPECT_EQ(tdo, JtagBitsOf(1, cpld::kIrBits));
    EXPECT_EQ(target.m_cpld.Instruction(), cpld::kIrIdCode) << "not before Update-IR";
    // The path to Idle passes through Update-IR, which latches the shifted instruction.
    target.m_tap.GoTo(TAP_IDLE);
    EXPECT_EQ(target.m_cpld.Instruction(), cpld::kIrIspEnable);
}

TEST(CpldTap, DataRegisterDelaysTdiByItsLength)
{
    CCpldOnTap target;
    target.m_tap.GoTo(TAP_SHIFT_DR);
    const JtagBits tail = JtagBitsOf(0xA5, 8);
    JtagBits tdo;
    for (int k = 0; k < 32 + 8; ++k)
        tdo.push_back(target.m_tap.Clock(false, k < 8 ? tail[k] : false));
    EXPECT_EQ(JtagBits(tdo.begin(), tdo.begin() + 32), JtagBitsOf(cpld::kIdCode, 32));
    EXPECT_EQ(JtagBits(tdo.begin() + 32, tdo.end()), tail);
}

TEST(CpldTap, OnlyTimeInRunTestIdleRunsTheDevice)
{
    CCpldOnTap target;
    target.m_cpld.LoadConfiguration(CCpld::Rows(cpld::kRowCount, std::vector<uint8_t>(cpld::kRowBytes, 0)));
    // The instructions go to the device directly, bypassing the TAP.
    target.m_cpld.UpdateIr(JtagBitsOf(cpld::kIrIspEnable, cpld::kIrBits));
    target.m_cpld.UpdateIr(JtagBitsOf(cpld::kIrBulkErase, cpld::kIrBits));
    target.m_tap.GoTo(TAP_PAUSE_DR);
    // A wait in Pause-DR leaves the erase undone.
    target.m_tap.Wait(cpld::kEraseMicroseconds);
    EXPECT_EQ(target.m_cpld.ConfigurationRows()[0][0], 0x00);
    target.m_tap.GoTo(TAP_IDLE);
    target.m_tap.Wait(cpld::kEraseMicroseconds);
    EXPECT_EQ(target.m_cpld.ConfigurationRows()[0][0], 0xFF);
}
