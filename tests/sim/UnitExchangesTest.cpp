// The installer's own exchanges against the simulated unit: acknowledgements, reply lines,
// carriage returns and byte replies come within the time-outs the installer gives them.
#include "UnitBenchFixture.h"

#include <cstring>

#include "link/SerialPort.h"

class CUnitExchangesTest : public ::testing::Test {
protected:
    // Creates the bench for the named scenario and keeps a plain pointer to its port. That pointer
    // is valid only while m_pBenchPort lives, so Start must run before any of the helpers below.
    void Start(const char* pszScenario)
    {
        m_pBenchPort = std::make_unique<CBenchPort>(pszScenario);
        m_pPort = &m_pBenchPort->Port();
    }
    int Wait(const char* pszCommand, UINT nTimeout)
    {
        // The length comes from strlen, so no terminating zero is sent. The tests treat a result
        // of 1 as acknowledged and 0 as not: "BOGUS\n" gives 0.
        return m_pPort->WriteToVOVAndWait(pszCommand, int(std::strlen(pszCommand)), nTimeout);
    }
    std::string Ask(const char* pszCommand, UINT nTimeout, int nSize)
    {
        // Zero-filled, so whatever the port leaves in it reads back as a C string ending at the
        // first zero.
        char acReply[80] = {};
        m_pPort->WriteToVOVAndWaitFor(pszCommand, int(std::strlen(pszCommand)), nTimeout, acReply, nSize, 0, 3);
        return acReply;
    }
    // The identification query as the installer makes it.
    std::string Query()
    {
        DWORD nWritten = 0;
        m_pPort->WakeAndWrite("?\n", 2, &nWritten);
        m_pPort->Delay(500);
        char acReply[65] = {};
        DWORD nRead = 0;
        m_pPort->ReadPort(acReply, 64, &nRead);
        return std::string(acReply, nRead);
    }

    std::unique_ptr<CBenchPort> m_pBenchPort;
    CSerialPort* m_pPort = nullptr;
};

TEST_F(CUnitExchangesTest, ApplicationAndInterpreterMeetTheTextExchanges)
{
    Start("current");
    EXPECT_EQ(Query(), "Ziduruzer T2v v3.09\n");
    for (const char* pszCommand : {"P1P0\n", "P2P0\n", "P3P0\n", "SST0\n", "SVM0\n", "P1M1\n", "P1S4\n", "@0\n"})
        EXPECT_EQ(Wait(pszCommand, 50), 1) << pszCommand;
    EXPECT_EQ(Ask("P1P?\n", 400, 7), "P1P0\n");
    EXPECT_EQ(Wait("P1P1\n", 200), 1);
    // A command the application does not know gets no acknowledgement.
    EXPECT_EQ(Wait("BOGUS\n", 200), 0);
    // After this command, the next query is answered by the interpreter with "Invalid Command"
    // rather than the banner.
    EXPECT_EQ(Wait("S3478.9\n", 2000), 1);
    EXPECT_EQ(Query(), "Invalid Command\n");
    EXPECT_EQ(Ask("dP?\n", 400, 3), "1\n");
    // "dx" leaves the interpreter, and the following STF? is answered again in the application's
    // form.
    EXPECT_EQ(Wait("dx\n", 500), 1);
    EXPECT_EQ(Ask("STF?\n", 4000, 5), "STF1\n");
}

TEST_F(CUnitExchangesTest, LoaderMeetsTheByteExchanges)
{
    Start("current");
    EXPECT_EQ(Wait("S3478.9\n", 2000), 1);
    EXPECT_EQ(Wait("hxfh86\n", 50), 1);
    m_pPort->Delay(20);
    EXPECT_EQ(Query(), "??");
    uint8_t abVersion[3] = {};  // with room for the terminating zero
    // Reads exactly 2 bytes: the version digits, compared as text below.
    EXPECT_EQ(m_pPort->WriteAndReadBytes("V", 1, 50, abVersion, 2, 3), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(abVersion), 2), "31");
    // "h" followed by the code byte 0x04 changes the loader's speed. The "\r" acknowledgement
    // still comes at the old speed, so the port is switched only after it, to index 7.
    EXPECT_EQ(m_pPort->WriteAndCheckCR("h\x04", 2), 1);
    m_pPort->m_nSpeedIndex = 7;
    ASSERT_EQ(m_pPort->ConfigurePort(), 1);
    EXPECT_EQ(m_pPort->WriteAndWaitForCR("y", 1, 45), 1);
    // "X" leaves the loader. The 2500 ms delay gives the application time to start, and the port
    // is set back to index 0 before the banner is asked for.
    EXPECT_EQ(m_pPort->WriteAndCheckCR("X", 1), 1);
    m_pPort->Delay(2500);
    m_pPort->m_nSpeedIndex = 0;
    ASSERT_EQ(m_pPort->ConfigurePort(), 1);
    EXPECT_EQ(Query(), "Ziduruzer T2v v3.09\n");
}
