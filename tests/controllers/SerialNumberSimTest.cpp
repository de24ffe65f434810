// The serial number record read through the ISP loader, asked for once when the unit holds
// none, and written so that the next reading finds it.
#include "ControllerFixture.h"

#include "controllers/SerialNumber.h"
#include "sim/ReleaseContents.h"

namespace {
// The record as the unit's firmware reads it: text, zero byte below 8 characters, sum.
std::string Record(const std::string& strText)
{
    // The sum of the text bytes, wrapping at 16 bits.
    uint16_t wSum = 0;
    for (unsigned char c : strText)
        wSum = uint16_t(wSum + c);
    std::string str = strText;
    // A zero byte is added only below eight characters, so an eight-digit record has none.
    if (str.size() < 8)
        str += '\0';
    // The sum is stored low byte first. For "99999999": 8 × 0x39 = 456 = 0x01C8, giving C8 01.
    return str + char(wSum & 0xFF) + char(wSum >> 8);
}

class SerialNumberSimTest : public CBenchUnitTest {};
}  // namespace

TEST_F(SerialNumberSimTest, AValidRecordIsReportedWithoutAsking)
{
    StartScenario("current");
    EXPECT_EQ(m_pPort->SetSerialNumber(&m_strStatus), 1);
    EXPECT_EQ(m_strStatus, "Serial number 21090417");
    EXPECT_EQ(m_prompt.m_nAsked, 0);
}

TEST_F(SerialNumberSimTest, AMissingNumberIsAskedOnceAndStored)
{
    m_prompt = CScriptedPrompt({123456});
    StartScenario("no-serial");
    EXPECT_EQ(m_pPort->SetSerialNumber(&m_strStatus), 1);
    EXPECT_EQ(m_strStatus, "Serial number 123456");
    // Six digits, a zero byte and two sum bytes make 9 bytes from EEPROM offset 0x40.
    EXPECT_EQ(Eeprom(0x40, 9), Record("123456"));
    // The second call finds the stored record, so m_nAsked stays at 1.
    EXPECT_EQ(m_pPort->SetSerialNumber(&m_strStatus), 1);
    EXPECT_EQ(m_strStatus, "Serial number 123456");
    EXPECT_EQ(m_prompt.m_nAsked, 1);
}

TEST_F(SerialNumberSimTest, AnEightDigitNumberFillsTheRecordWithoutAZeroByte)
{
    m_prompt = CScriptedPrompt({99999999});
    StartScenario("no-serial");
    ASSERT_EQ(m_pPort->SetSerialNumber(&m_strStatus), 1);
    // Eight digits and two sum bytes make 10 bytes, with no zero byte between them.
    EXPECT_EQ(Eeprom(0x40, 10), Record("99999999"));
    EXPECT_EQ(Record("99999999").substr(8), std::string("\xC8\x01", 2));
}

TEST_F(SerialNumberSimTest, EveryStandInTextCountsAsNoNumber)
{
    // Each text in g_apszUnsetSerialNumbers must trigger a prompt. The answer 7 is stored as a
    // 4-byte record: digit, zero, and two sum bytes.
    for (const char* pszUnset : g_apszUnsetSerialNumbers) {
        CUnitMemories memories = ScenarioMemories("current");
        PutSerialNumberRecord(memories, pszUnset);
        m_prompt = CScriptedPrompt({7});
        StartWith(memories);
        EXPECT_EQ(m_pPort->SetSerialNumber(&m_strStatus), 1) << '"' << pszUnset << '"';
        EXPECT_EQ(m_prompt.m_nAsked, 1) << '"' << pszUnset << '"';
        EXPECT_EQ(Eeprom(0x40, 4), Record("7")) << '"' << pszUnset << '"';
    }
}

TEST_F(SerialNumberSimTest, ARecordWhoseSumDiffersIsAskedFor)
{
    CUnitMemories memories = ScenarioMemories("current");
    const BYTE bWrongSumLow = 0x00;
    // 0x48 is 0x40 + 8, the sum's low byte in the eight-digit record, so clearing it breaks the
    // sum.
    memories.Put(UM_ATMEGA_EEPROM, 0x48, &bWrongSumLow, 1);
    m_prompt = CScriptedPrompt({21090417});
    StartWith(memories);
    EXPECT_EQ(m_pPort->SetSerialNumber(&m_strStatus), 1);
    EXPECT_EQ(m_prompt.m_nAsked, 1);
    EXPECT_EQ(Eeprom(0x40, 10), Record("21090417"));
}

// Cancel, nobody to ask, and a number the record cannot hold all leave the record alone.
TEST_F(SerialNumberSimTest, WithoutAUsableAnswerTheStepFails)
{
    struct CCase {
        const char* m_pszName;
        bool m_bPrompt;
        std::vector<long> m_anAnswers;
    };
    // The cases are: no answer given, no prompt at all, zero, and a nine-digit number that exceeds
    // the eight-character record.
    const CCase aCases[] = {
        {"cancel", true, {}},
        {"no prompt", false, {}},
        {"zero", true, {0}},
        {"nine digits", true, {123456789}},
    };
    for (const CCase& c : aCases) {
        m_prompt = CScriptedPrompt(c.m_anAnswers);
        StartScenario("no-serial");
        if (!c.m_bPrompt)
            m_pBench->Platform().m_pPrompt = nullptr;
        // The ten bytes are taken before the call, so any write to the record would show.
        const std::string strBefore = Eeprom(0x40, 10);
        EXPECT_EQ(m_pPort->SetSerialNumber(&m_strStatus), 0) << c.m_pszName;
        EXPECT_EQ(m_strStatus, "**Failed to set serial number") << c.m_pszName;
        EXPECT_EQ(Eeprom(0x40, 10), strBefore) << c.m_pszName;
    }
}

TEST_F(SerialNumberSimTest, ReadingGivesTheTextAndWhetherTheSumHolds)
{
    StartScenario("current");
    // Zeroed and larger than the eight digits, so the text read is terminated.
    char szText[12] = {};
    EXPECT_EQ(m_pPort->ReadSerialNumber(szText, &m_strStatus), 1);
    EXPECT_STREQ(szText, "21090417");
    // The number written is the one the next read returns.
    EXPECT_EQ(m_pPort->WriteSerialNumber("42", &m_strStatus), 1);
    EXPECT_EQ(m_pPort->ReadSerialNumber(szText, &m_strStatus), 1);
    EXPECT_STREQ(szText, "42");
}
