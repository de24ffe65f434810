// A whole programming of the motherboard microcontroller through its loader, in the
// installer's order, from an erased chip to the application answering with its checksum.
#include "UnitBenchFixture.h"

#include <cstring>

#include "sim/UnitOracle.h"

namespace {
// Wraps a bench port and sends raw loader commands, each of which expects a carriage-return
// answer.
class CIspRun {
public:
    explicit CIspRun(const char* pszScenario) : m_benchPort(pszScenario), m_pPort(&m_benchPort.Port()) {}
    // The command is built from byte values, so zero and other control bytes go out unchanged.
    // Returns true only when the wait returns 1.
    bool CR(std::initializer_list<int> an, UINT nTimeout = 300)
    {
        std::string str;
        for (int n : an)
            str += char(n);
        return m_pPort->WriteAndWaitForCR(str.data(), int(str.size()), nTimeout) == 1;
    }
    void Speed(int nIndex)
    {
        m_pPort->m_nSpeedIndex = nIndex;
        m_pPort->ConfigurePort();
    }
    bool ProgramImage(const std::vector<BYTE>& abImage)
    {
        // Pages hold 128 two-byte words, rounded up: a 1000-byte image is 500 words, which makes 4
        // pages.
        const size_t nPages = (abImage.size() / 2 + 127) / 128;
        for (size_t nPage = 0; nPage < nPages; ++nPage) {
            const uint32_t dwWord = uint32_t(nPage * 128);
            // Each page first sends the extended address byte and resets the load address, then
            // does 8 loads of 16 words.
            if (!CR({'n', int(dwWord >> 16)}) || !CR({'a', 0, 0}))
                return false;
            for (int nLoad = 0; nLoad < 8; ++nLoad) {
                uint8_t abLoad[34] = {'C', 16};
                for (int i = 0; i < 16; ++i) {
                    const size_t nAt = (dwWord + size_t(nLoad * 16 + i)) * 2;
                    // Each word goes high byte first, taken from the image's little-endian pair.
                    // Words past the end of the image are sent as 0xFF.
                    abLoad[2 + 2 * i] = nAt + 1 < abImage.size() ? abImage[nAt + 1] : 0xFF;
                    abLoad[3 + 2 * i] = nAt < abImage.size() ? abImage[nAt] : 0xFF;
                }
                if (!m_pPort->WriteAndReadUntil(abLoad, sizeof abLoad, '\r', 1000, nullptr, 0))
                    return false;
            }
            // The page write carries the low two bytes of the word address, because the high byte
            // already went with 'n'.
            if (!CR({'m', int(dwWord >> 8 & 0xFF), int(dwWord & 0xFF)}, 200))
                return false;
        }
        return true;
    }
    std::string Ask(const char* pszCommand)
    {
        char acReply[65] = {};
        m_pPort->WriteToVOVAndWaitFor(pszCommand, int(std::strlen(pszCommand)), 3000, acReply, 64, 0, 3);
        return acReply;
    }

    CBenchPort m_benchPort;
    CSerialPort* m_pPort;
};
}  // namespace

TEST(IspLoaderProgrammingSimTest, AnErasedMotherboardIsProgrammedAndStartsItsApplication)
{
    CIspRun run("blank-motherboard");
    ASSERT_TRUE(run.CR({'h', 0x04}));
    run.Speed(7);
    ASSERT_TRUE(run.CR({'P'}, 100));
    ASSERT_TRUE(run.CR({'e'}, 100));
    ASSERT_TRUE(run.CR({'P'}, 100));
    const std::vector<BYTE> abImage = FirmwareApplication(SF_RELEASE_309, 11);
    ASSERT_TRUE(run.ProgramImage(abImage));
    // Writes 0x76 at addresses 0 and 1 with 'a' then 'd', before 'y' and 'X'.
    for (int nAddress : {0, 1})
        ASSERT_TRUE(run.CR({'a', 0, nAddress}, 45) && run.CR({'d', 0x76}, 45));
    ASSERT_TRUE(run.CR({'y'}, 45));
    ASSERT_TRUE(run.CR({'X'}, 45));
    // Waits for the application to start, then returns to speed index 0 to ask for its version.
    run.m_pPort->Delay(2500);
    run.Speed(0);
    EXPECT_EQ(run.Ask("?\n"), "Ziduruzer T2v v3.09\n");
    // rfind at position 0 checks that the report begins with both lines.
    EXPECT_EQ(OracleReport(run.m_benchPort.Bench().Unit().Memories()).rfind("check atmega-flash: ok\ncheck atmega-eeprom: ok\n", 0),
              0u);
    // 706 pages at 115200 bit/s: the line time of 9 commands of 50 bytes each, and the writes.
    EXPECT_LT(run.m_benchPort.Bench().Clock().NowMs(), 60000u);
}
