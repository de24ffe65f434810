/*
 * Tests the conversion between CLineSettings and termios without opening a device. Settings must
 * survive a round trip, flags the settings do not cover must be left alone, and settings termios
 * cannot express must be refused with the record unchanged.
 */
#include <gtest/gtest.h>
#include <termios.h>

#include "platform/LineSettingsMatchers.h"
#include "platform/TermiosSerialDevice.h"

// A pty forces 8 bits without parity, so the frame formats are checked on the record itself.
TEST(TermiosLineSettings, FrameFormatsAndFlowControlSurviveTheRecord)
{
    // The arguments are baud, byte size, parity and stop bits; a baud of 0 is among the cases.
    const CLineSettings cases[] = {
        Format(9600, 8, 1, 0),
        WithFlow(Format(4800, 7, 2, 2), true, false, false),
        WithFlow(Format(115200, 6, 0, 2), false, true, false),
        WithFlow(Format(19200, 5, 1, 2), false, false, true),
        WithFlow(Format(1200, 8, 0, 0), true, true, true),
        Format(0, 8, 0, 2),
    };
    for (const CLineSettings& wanted : cases) {
        SCOPED_TRACE(testing::Message() << wanted.m_dwBaudRate << " " << int(wanted.m_nByteSize));
        termios tio{};
        // The record starts with the opposite flags set, so any flag the conversion fails to set
        // or clear shows in the readback.
        tio.c_cflag = CS8 | PARENB | CSTOPB | CRTSCTS;  // the opposite of most cases
        tio.c_iflag = IXON | IXOFF;
        ASSERT_TRUE(LineSettingsToTermios(wanted, tio));
        // All fields are seeded with 1, so a field that LineSettingsFromTermios leaves alone does
        // not match by chance.
        CLineSettings actual = Format(1, 1, 1, 1);
        ASSERT_TRUE(LineSettingsFromTermios(tio, actual));
        ExpectSameSettings(wanted, actual);
    }
}

TEST(TermiosLineSettings, FlagsOutsideTheSettingsStayAsRead)
{
    termios tio{};
    tio.c_cflag = CLOCAL | CREAD | HUPCL | CS7;
    tio.c_iflag = INPCK | IGNPAR;
    // Only the bits outside the settings are checked here; CLOCAL, CREAD, HUPCL, INPCK and IGNPAR
    // must still be set afterwards.
    ASSERT_TRUE(LineSettingsToTermios(Format(38400, 8, 0, 2), tio));
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD | HUPCL), tcflag_t(CLOCAL | CREAD | HUPCL));
    EXPECT_EQ(tio.c_iflag & (INPCK | IGNPAR), tcflag_t(INPCK | IGNPAR));
}

TEST(TermiosLineSettings, WhatTermiosCannotExpressIsRefusedUntouched)
{
    // 14400 has no termios speed, and byte sizes 9 and 4 are out of range. Each must return false
    // and leave c_cflag exactly as it was.
    const CLineSettings rejected[] = {
        Format(14400, 8, 0, 2), Format(19200, 9, 0, 2), Format(19200, 4, 0, 2),
        Format(19200, 8, 3, 2), Format(19200, 8, 0, 1),  // mark parity, 1.5 stop bits
    };
    for (const CLineSettings& settings : rejected) {
        termios tio{};
        tio.c_cflag = CS8 | B9600;
        EXPECT_FALSE(LineSettingsToTermios(settings, tio));
        EXPECT_EQ(tio.c_cflag, tcflag_t(CS8 | B9600));
    }
}
