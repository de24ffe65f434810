/*
 * Shared fixture for single-line simulation tests. SetUp connects the line to the provider at
 * kUnitPort, opens the device there and sets normal reads, so each test starts at virtual time
 * zero at 19200 bit/s. The helpers read the current line settings, change only what they need, and
 * write them back.
 */
#pragma once
// One simulated line with a scripted unit on "\\.\COM3" and the installer's device open on it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Clock.h"
#include "sim/ScriptedPeer.h"
#include "sim/SimLine.h"
#include "sim/SimSerialDevice.h"

constexpr CCommTimeouts kNormalReads{1, 1, 5, 1, 5};
constexpr CCommTimeouts kNoWaitReads{MAXDWORD_TIMEOUT, 0, 0, 0, 0};
// The escaped backslashes spell the Win32 device name \\.\COM3.
constexpr const char* kUnitPort = "\\\\.\\COM3";

// Line time of n bytes sent back to back at dwBaud.
constexpr uint64_t LineNs(uint64_t nBytes, DWORD dwBaud)
{
    // Eleven bit times per byte, 8N2 with its start bit. Multiplying before dividing rounds once
    // for the whole count: one byte at 19200 bit/s is 572916 ns, but 1000 bytes are 572916666 ns,
    // not 1000 times the rounded value. The product fits 64 bits up to about 1.6 billion bytes.
    return nBytes * 11000000000ull / dwBaud;
}

class CSimLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_devices.Connect(kUnitPort, m_line);
        m_pDevice = m_devices.Open(kUnitPort);
        ASSERT_TRUE(m_pDevice);
        m_pDevice->SetTimeouts(kNormalReads);
    }

    void SetBaud(DWORD dwBaud)
    {
        CLineSettings settings;
        // Read-modify-write, so every setting except the speed stays as it was.
        m_pDevice->GetLineSettings(settings);
        settings.m_dwBaudRate = dwBaud;
        m_pDevice->SetLineSettings(settings);
    }

    void Write(const std::string& str)
    {
        DWORD nWritten = 0;
        ASSERT_TRUE(m_pDevice->Write(str.data(), DWORD(str.size()), &nWritten));
        ASSERT_EQ(nWritten, str.size());
    }

    std::string Read(DWORD nToRead)
    {
        std::string str(nToRead, '\0');
        DWORD nRead = 0;
        EXPECT_TRUE(m_pDevice->Read(str.data(), nToRead, &nRead));
        str.resize(nRead);
        return str;
    }

    CVirtualClock m_clock;
    CSimScheduler m_scheduler;
    // m_line and m_unit are built from the members declared just above them, and members
    // initialize in declaration order, so this order must stay.
    CSimLine m_line{m_scheduler};
    CScriptedPeer m_unit{m_line};
    CSimSerialDeviceProvider m_devices{m_clock};
    // Declared last so it is destroyed first, before the provider and line it was opened on.
    std::unique_ptr<CSerialDevice> m_pDevice;
};
