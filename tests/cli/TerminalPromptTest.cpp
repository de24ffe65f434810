/*
 * Tests PromptSerialNumber and PromptLicence with scripted input and a string stream for output.
 * Parameter tables list what is typed and the expected outcome. The serial prompt asks again after
 * each refusal until it gets a number from 1 to 99999999, an empty line or end of input. The
 * licence prompt prints the licence text and takes a single answer. PrintTo makes a failing case
 * show its typed lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "ScriptedLineInput.h"
#include "cli/TerminalPrompt.h"
#include "installation/LicenceText.h"

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {
const char NOT_AN_INTEGER[] = "Please enter an integer.";
const char OUT_OF_RANGE[] = "Please enter an integer between 1 and 99999999.";
const char QUESTION[] = "Serial number (empty to cancel): ";

struct CSerialCase {
    std::deque<std::string> m_astrTyped;  // then the end of input
    bool m_bGiven;
    long m_nSerialNumber;
    std::vector<std::string> m_astrRefusals;  // in the order shown
};

void PrintTo(const CSerialCase& test, std::ostream* pStream)
{
    for (const std::string& strTyped : test.m_astrTyped)
        *pStream << '"' << strTyped << "\" ";
    *pStream << "EOF";
}

class SerialNumberPrompt : public ::testing::TestWithParam<CSerialCase> {};

// Surrounding spaces, a trailing carriage return and leading zeros are accepted. A number too
// large for any range is refused as out of range, not as a non-integer. A blank or all-space line
// cancels at once.
const CSerialCase g_aSerialCases[] = {
    {{"12345"}, true, 12345, {}},
    {{"1"}, true, 1, {}},
    {{"99999999"}, true, 99999999, {}},
    {{"  00000042 \r"}, true, 42, {}},
    {{"0", "7"}, true, 7, {OUT_OF_RANGE}},
    {{"100000000", "-5", "abc", "12 34", "8"}, true, 8, {OUT_OF_RANGE, OUT_OF_RANGE, NOT_AN_INTEGER, NOT_AN_INTEGER}},
    {{"99999999999999999999999999"}, false, 0, {OUT_OF_RANGE}},
    {{"x1", ""}, false, 0, {NOT_AN_INTEGER}},
    {{"", "5"}, false, 0, {}},
    {{"   "}, false, 0, {}},
    {{}, false, 0, {}},
};

// The refusal messages among the lines the prompt wrote.
std::vector<std::string> Refusals(const std::string& strOut)
{
    std::vector<std::string> astrRefusals;
    std::istringstream in(strOut);
    for (std::string strLine; std::getline(in, strLine);) {
        // Input is not echoed, so a refusal can land on the same output line as the question. The
        // prefix is cut first; sizeof minus the terminating zero gives its length.
        if (strLine.rfind(QUESTION, 0) == 0)
            strLine.erase(0, sizeof QUESTION - 1);
        if (strLine.rfind("Please enter", 0) == 0)
            astrRefusals.push_back(strLine);
    }
    return astrRefusals;
}
}  // namespace

TEST_P(SerialNumberPrompt, AsksUntilAValidNumberOrNone)
{
    const CSerialCase& test = GetParam();
    CScriptedLineInput input(test.m_astrTyped);
    std::ostringstream out;
    // -1 marks the output as untouched, since a cancelled prompt must not write it.
    long nSerialNumber = -1;
    EXPECT_EQ(test.m_bGiven, PromptSerialNumber(input, out, &nSerialNumber));
    EXPECT_EQ(test.m_bGiven ? test.m_nSerialNumber : -1, nSerialNumber) << "set only when given";
    EXPECT_EQ(test.m_astrRefusals, Refusals(out.str()));
    // The heading must be the very first text written.
    EXPECT_EQ(0u, out.str().find("Please confirm the serial number of your Vivora product"));
}

INSTANTIATE_TEST_SUITE_P(Typed, SerialNumberPrompt, ::testing::ValuesIn(g_aSerialCases));

TEST(SerialNumberPromptInput, StopsReadingAtTheFirstEmptyLine)
{
    CScriptedLineInput input({"", "5"});
    std::ostringstream out;
    long nSerialNumber = 0;
    EXPECT_FALSE(PromptSerialNumber(input, out, &nSerialNumber));
    EXPECT_EQ(std::deque<std::string>{"5"}, input.m_astrLines) << "what follows is for whoever reads next";
}

TEST(SerialNumberPromptInput, EndOfInputLeavesTheCursorOnAFreshLine)
{
    CScriptedLineInput input;
    std::ostringstream out;
    long nSerialNumber = 0;
    PromptSerialNumber(input, out, &nSerialNumber);
    EXPECT_THAT(out.str(), ::testing::EndsWith(std::string(QUESTION) + "\n"));
}

namespace {
struct CLicenceCase {
    std::deque<std::string> m_astrTyped;
    bool m_bAccepted;
};

class LicencePrompt : public ::testing::TestWithParam<CLicenceCase> {};

// "yes" or "y" in any case, with spaces and a carriage return trimmed, accepts. Anything else,
// including an empty line or end of input, declines on the first answer, so a later "yes" is never
// read.
const CLicenceCase g_aLicenceCases[] = {
    {{"yes"}, true}, {{"y"}, true},   {{" YES \r"}, true}, {{"Y"}, true},   {{""}, false},
    {{"no"}, false}, {{"yess"}, false}, {{"n", "yes"}, false}, {{}, false},
};

void PrintTo(const CLicenceCase& test, std::ostream* pStream)
{
    for (const std::string& strTyped : test.m_astrTyped)
        *pStream << '"' << strTyped << "\" ";
    *pStream << "EOF";
}
}  // namespace

TEST_P(LicencePrompt, OnlyYesAccepts)
{
    CScriptedLineInput input(GetParam().m_astrTyped);
    std::ostringstream out;
    EXPECT_EQ(GetParam().m_bAccepted, PromptLicence(input, out));
    EXPECT_THAT(out.str(), HasSubstr(g_szLicenceText));
}

INSTANTIATE_TEST_SUITE_P(Typed, LicencePrompt, ::testing::ValuesIn(g_aLicenceCases));
