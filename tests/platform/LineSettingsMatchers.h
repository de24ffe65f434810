/*
 * Format fills the baud rate and the three frame fields, and leaves the rest of CLineSettings at
 * its defaults. WithFlow takes its settings by value and returns them with the three flow-control
 * flags set. ExpectSameSettings compares seven fields one by one, so a failure names the field
 * that differs.
 */
#pragma once
// Building and comparing line settings in the platform tests.
#include <gtest/gtest.h>

#include "platform/SerialDevice.h"

inline CLineSettings Format(DWORD dwBaud, BYTE nByteSize, BYTE nParity, BYTE nStopBits)
{
    CLineSettings settings;
    settings.m_dwBaudRate = dwBaud;
    settings.m_nByteSize = nByteSize;
    settings.m_nParity = nParity;
    settings.m_nStopBits = nStopBits;
    return settings;
}

inline CLineSettings WithFlow(CLineSettings settings, bool bOutX, bool bInX, bool bOutxCtsFlow)
{
    settings.m_bOutX = bOutX;
    settings.m_bInX = bInX;
    settings.m_bOutxCtsFlow = bOutxCtsFlow;
    return settings;
}

// Only these seven fields are compared; any other member of CLineSettings is not checked.
inline void ExpectSameSettings(const CLineSettings& expected, const CLineSettings& actual)
{
    EXPECT_EQ(actual.m_dwBaudRate, expected.m_dwBaudRate);
    EXPECT_EQ(actual.m_nByteSize, expected.m_nByteSize);
    EXPECT_EQ(actual.m_nParity, expected.m_nParity);
    EXPECT_EQ(actual.m_nStopBits, expected.m_nStopBits);
    EXPECT_EQ(actual.m_bOutX, expected.m_bOutX);
    EXPECT_EQ(actual.m_bInX, expected.m_bInX);
    EXPECT_EQ(actual.m_bOutxCtsFlow, expected.m_bOutxCtsFlow);
}
