/*
 * Checks that CPlatform::System is built once from VIVORA_COM_PORTS and VIVORA_DEBUG_ACCESS_CODE,
 * even when eight threads ask for it at the same time. Every caller must get the same address. The
 * instance keeps what it read after the variables are unset: COM1 opens the pty slave, COM2 is
 * unmapped and opens nothing, and its clock sleeps for at least the time asked.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "platform/PseudoTerminal.h"

// The instance is process-wide, so this is the only test here that may build it.
TEST(SystemPlatform, IsBuiltOnceFromTheEnvironment)
{
    CPseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    ::setenv("VIVORA_COM_PORTS", pty.m_strSlavePath.c_str(), 1);
    ::setenv("VIVORA_DEBUG_ACCESS_CODE", "local-code", 1);
    std::vector<CPlatform*> apFound(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < apFound.size(); ++i)
        threads.emplace_back([&apFound, i] { apFound[i] = &CPlatform::System(); });
    for (std::thread& thread : threads)
        thread.join();
    ::unsetenv("VIVORA_COM_PORTS");
    ::unsetenv("VIVORA_DEBUG_ACCESS_CODE");

    CPlatform& platform = CPlatform::System();
    for (CPlatform* pFound : apFound)
        EXPECT_EQ(pFound, &platform);
    EXPECT_EQ(platform.m_settings.m_strDebugAccessCode, "local-code");
    EXPECT_NE(platform.m_pDevices->Open("\\\\.\\COM1"), nullptr);
    EXPECT_EQ(platform.m_pDevices->Open("\\\\.\\COM2"), nullptr);
    uint64_t nBefore = platform.m_pClock->NowMs();
    platform.m_pClock->Sleep(20);
    EXPECT_GE(platform.m_pClock->NowMs() - nBefore, 20u);
}
