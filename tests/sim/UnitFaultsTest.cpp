// Fault texts, and what the faults do to the unit and its line.
#include "UnitBenchFixture.h"

#include "sim/UnitFaults.h"

namespace {
// One spec text, whether ParseFaultSpec should accept it, and a piece of text the error message
// must contain when it is refused.
struct CParseCase {
    const char* m_pszSpec;
    bool m_bValid;
    const char* m_pszErrorPart;  // for a bad one
};

// Covers the empty spec, a full spec, the chance bounds (1 is accepted, 2 and -0.1 are not),
// non-numbers, a silence lacking either part, a seed too large, an unknown key and an item without
// "=".
const CParseCase g_aParseCases[] = {
    {"", true, ""},
    {"corrupt=0.01,drop=0.002,silence=2000+1500,powerloss=60000,seed=7", true, ""},
    {"drop=1", true, ""},
    {"drop=2", false, "\"drop=2\": drop takes a chance from 0 to 1"},
    {"corrupt=-0.1", false, "corrupt takes a chance from 0 to 1"},
    {"corrupt=abc", false, "corrupt takes a chance"},
    {"silence=2000", false, "silence takes START+LENGTH in milliseconds"},
    {"silence=+5", false, "silence takes START+LENGTH"},
    {"powerloss=soon", false, "powerloss takes a time in milliseconds"},
    {"seed=99999999999", false, "seed takes a number"},
    {"flood=1", false, "unknown fault \"flood\""},
    {"drop", false, "\"drop\" is not KEY=VALUE"},
};
}  // namespace

class CFaultParseTest : public ::testing::TestWithParam<CParseCase> {};

TEST_P(CFaultParseTest, ParsesOrNamesTheBadItem)
{
    CFaultSpec spec;
    std::string strError;
    EXPECT_EQ(ParseFaultSpec(GetParam().m_pszSpec, &spec, &strError), GetParam().m_bValid) << GetParam().m_pszSpec;
    if (!GetParam().m_bValid) {
        EXPECT_NE(strError.find(GetParam().m_pszErrorPart), std::string::npos) << strError;
        // rfind from position 0 matches only at the start, so every parse error must begin with
        // "--faults: ".
        EXPECT_EQ(strError.rfind("--faults: ", 0), 0u) << strError;
    }
}

INSTANTIATE_TEST_SUITE_P(Specs, CFaultParseTest, ::testing::ValuesIn(g_aParseCases));

TEST(FaultSpecTest, FieldsTakeTheirValues)
{
    CFaultSpec spec;
    // A null error pointer is accepted here, where the spec is valid.
    ASSERT_TRUE(ParseFaultSpec("corrupt=0.25,drop=0.5,silence=2000+1500,powerloss=60000,seed=7", &spec, nullptr));
    EXPECT_DOUBLE_EQ(spec.m_fCorrupt, 0.25);
    EXPECT_DOUBLE_EQ(spec.m_fDrop, 0.5);
    EXPECT_EQ(spec.m_nSilenceStartMs, 2000u);
    EXPECT_EQ(spec.m_nSilenceLengthMs, 1500u);
    // The powerloss item both sets the flag and gives the time.
    EXPECT_TRUE(spec.m_bPowerLoss);
    EXPECT_EQ(spec.m_nPowerLossMs, 60000u);
    EXPECT_EQ(spec.m_dwSeed, 7u);
}

namespace {
struct CRates {
    int m_nDropped = 0;
    int m_nChanged = 0;
    std::string m_strOut;
};

// Feeds nBytes bytes through one injector, valued i modulo 256. Dropped bytes are counted; for the
// bytes kept, the bits changed are counted and the bytes are collected, so two runs can be
// compared byte for byte.
CRates RunInjector(const std::string& strSpec, int nBytes)
{
    CFaultSpec faults;
    EXPECT_TRUE(ParseFaultSpec(strSpec, &faults, nullptr));
    CFaultInjector injector(faults);
    CRates rates;
    for (int i = 0; i < nBytes; ++i) {
        BYTE byte = BYTE(i);
        if (!injector.PassByte(&byte)) {
            ++rates.m_nDropped;
            continue;
        }
        // The XOR with the byte sent marks the changed bits. For example, 0x41 arriving as 0x43
        // gives 0x02, a count of 1. A kept byte may differ in at most one bit.
        const int nFlipped = __builtin_popcount(unsigned(byte ^ BYTE(i)));
        EXPECT_LE(nFlipped, 1);
        rates.m_nChanged += nFlipped;
        rates.m_strOut += char(byte);
    }
    return rates;
}
}  // namespace

TEST(FaultInjectorTest, RatesFollowTheChancesAndASeedRepeatsThem)
{
    // Of 20000 bytes, 10% dropped is about 2000, allowed ±200. Corruption works only on the
    // roughly 18000 kept bytes, so 5% of them is about 900, allowed ±150.
    const CRates rates = RunInjector("drop=0.1,corrupt=0.05,seed=3", 20000);
    EXPECT_NEAR(rates.m_nDropped, 2000, 200);
    EXPECT_NEAR(rates.m_nChanged, 0.05 * 18000, 150);
    // The same seed repeats the output exactly, while a different seed gives different output.
    EXPECT_EQ(RunInjector("drop=0.1,corrupt=0.05,seed=3", 20000).m_strOut, rates.m_strOut);
    EXPECT_NE(RunInjector("drop=0.1,corrupt=0.05,seed=4", 20000).m_strOut, rates.m_strOut);
    // An empty spec neither drops nor changes anything.
    EXPECT_EQ(RunInjector("", 1000).m_nDropped + RunInjector("", 1000).m_nChanged, 0);
}

TEST_F(CUnitBenchTest, ADroppingLineCarriesNothing)
{
    StartScenario("current", "drop=1");
    EXPECT_EQ(Exchange("?\n"), "");
}

TEST_F(CUnitBenchTest, TheUnitIgnoresItsInputWhileSilent)
{
    // Silence starts at 100 ms and lasts 400 ms. The first query comes before it, the second
    // inside it, and the third after it has ended.
    StartScenario("current", "silence=100+400");
    EXPECT_EQ(Exchange("?\n"), "Ziduruzer T2v v3.09\n");
    Collect(100);
    EXPECT_EQ(Exchange("?\n"), "");
    Collect(400);
    EXPECT_EQ(Exchange("?\n"), "Ziduruzer T2v v3.09\n");
}

TEST_F(CUnitBenchTest, APowerLossRestartsTheUnitFromItsMemories)
{
    StartScenario("current", "powerloss=1000");
    // The interpreter's acknowledgement before the power is lost, at 1000 ms.
    ASSERT_EQ(Exchange("S3478.9\n"), "\n");
    Collect(1000);
    // While the power is off, no program runs and the query goes unanswered. After 2500 ms more,
    // the application answers from the same memories, with zone one in standby.
    EXPECT_EQ(m_pBench->Unit().Running(), UP_NONE);
    EXPECT_EQ(Exchange("?\n"), "");
    Collect(2500);
    EXPECT_EQ(Exchange("?\n"), "Ziduruzer T2v v3.09\n");
    EXPECT_EQ(Exchange("P1P?\n"), "P1P0\n");
}

TEST(UnitBenchScenarioTest, BadScenarioOrFaultsGiveAMessage)
{
    std::string strError;
    // Bad faults or an unknown scenario give no bench but a message. The message for an unknown
    // scenario lists the known scenario names.
    EXPECT_EQ(CUnitBench::ForScenario("current", "drop=7", &strError), nullptr);
    EXPECT_NE(strError.find("drop takes"), std::string::npos);
    EXPECT_EQ(CUnitBench::ForScenario("broken", "", &strError), nullptr);
    EXPECT_NE(strError.find("unknown scenario \"broken\" (current, outdated"), std::string::npos) << strError;
}
