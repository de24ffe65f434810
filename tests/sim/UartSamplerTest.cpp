// The UART receiver model: what a byte becomes when sender and receiver disagree on speed.
#include <gtest/gtest.h>

#include "sim/UartSampler.h"

namespace {
std::string Values(const std::vector<CUartByte>& aBytes)
{
    std::string str;
    for (const CUartByte& received : aBytes)
        str += char(received.m_byte);
    return str;
}
}  // namespace

TEST(UartSamplerTest, EqualSpeedsCarryEveryByteBackToBack)
{
    std::string strAll;
    for (int i = 0; i < 256; ++i)
        strAll += char(i);
    for (DWORD dwBaud : {1200u, 19200u, 115200u}) {
        const std::vector<CUartByte> aBytes = CUartSampler::Resample(strAll, dwBaud, dwBaud);
        EXPECT_EQ(Values(aBytes), strAll) << dwBaud;
        for (const CUartByte& received : aBytes)
            EXPECT_FALSE(received.m_bFramingError);
    }
}

// A loader divisor a hair off the nominal speed still reads right, as a real UART does.
TEST(UartSamplerTest, ASpeedWithinTheUartsToleranceStillReads)
{
    EXPECT_EQ(Values(CUartSampler::Resample("Ziduruzer", 19200, 19500)), "Ziduruzer");
}

// At a sixteenth of the receiver's speed the start bit alone outlasts a whole frame.
TEST(UartSamplerTest, AMuchSlowerSenderGivesOnlyFramingErrors)
{
    const std::vector<CUartByte> aBytes = CUartSampler::Resample("?\n", 1200, 19200);
    ASSERT_FALSE(aBytes.empty());
    for (const CUartByte& received : aBytes)
        EXPECT_TRUE(received.m_bFramingError);
}

TEST(UartSamplerTest, AFasterSenderIsMisSampledAndLosesBytes)
{
    const std::vector<CUartByte> aBytes = CUartSampler::Resample("Ziduruzer T2v v3.09\n", 115200, 19200);
    EXPECT_LT(aBytes.size(), 20u);
    EXPECT_EQ(Values(aBytes).find("Ziduruzer"), std::string::npos);
    EXPECT_EQ(Values(CUartSampler::Resample("Ziduruzer T2v v3.09\n", 115200, 19200)), Values(aBytes));
}

TEST(UartSamplerTest, ASlowerReceiverWaitsForTheLineToBeKnownIdle)
{
    CUartSampler sampler(1200);
    sampler.AddFrame('?', 19200, 11000000000ull / 19200);
    EXPECT_TRUE(sampler.Take(false).empty());
    EXPECT_TRUE(sampler.Pending());
    const std::vector<CUartByte> aBytes = sampler.Take(true);
    ASSERT_EQ(aBytes.size(), 1u);
    EXPECT_FALSE(sampler.Pending());
}

TEST(UartSamplerTest, ASpeedChangeDropsAHalfReceivedFrame)
{
    CUartSampler sampler(1200);
    sampler.AddFrame('A', 19200, 11000000000ull / 19200);
    sampler.SetBaud(19200, 2000000);
    EXPECT_TRUE(sampler.Take(true).empty());
    sampler.AddFrame('B', 19200, 3000000);
    EXPECT_EQ(Values(sampler.Take(false)), "B");
}
