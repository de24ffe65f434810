/*
 * Asks the terminal's licence and serial-number questions through one helper that writes the
 * question, reads a line and trims it. The licence answer is compared in lower case with "yes" and
 * "y". The serial number is asked again after each refusal until one parses or the answer is empty
 * or missing.
 */
#include "cli/TerminalPrompt.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "installation/LicenceText.h"
#include "installation/SerialNumberInput.h"

namespace {
std::string Trimmed(const std::string& strText)
{
    auto isBlank = [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; };
    auto itFirst = std::find_if_not(strText.begin(), strText.end(), isBlank);
    // base() of the reverse iterator points just past the last non-blank character; on an
    // all-blank line both searches meet, so the empty string is returned.
    auto itLast = std::find_if_not(strText.rbegin(), strText.rend(), isBlank).base();
    return itFirst < itLast ? std::string(itFirst, itLast) : std::string();
}

std::string Lowered(std::string strText)
{
    for (char& ch : strText)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return strText;
}

// The answer to a question on the current line, trimmed; false when none came.
bool Ask(CLineInput& input, std::ostream& out, const char* pszQuestion, std::string* pstrAnswer)
{
    out << pszQuestion << std::flush;
    const bool bAnswered = input.ReadLine(pstrAnswer);
    // With no line read, or input that does not echo, the typed newline never reached the screen,
    // so one is written here.
    if (!bAnswered || !input.Echoes())
        out << '\n';  // the next output starts on a line of its own
    *pstrAnswer = Trimmed(*pstrAnswer);
    return bAnswered;
}
}  // namespace

bool PromptLicence(CLineInput& input, std::ostream& out)
{
    out << g_szLicenceText << '\n';
    std::string strAnswer;
    if (!Ask(input, out, "Do you accept the licence agreement? Type \"yes\" to accept: ", &strAnswer))
        return false;
    strAnswer = Lowered(strAnswer);
    return strAnswer == "yes" || strAnswer == "y";
}

bool PromptSerialNumber(CLineInput& input, std::ostream& out, long* pnSerialNumber)
{
    out << g_szSerialNumberRequest << '\n';
    std::string strAnswer;
    // An empty trimmed answer, such as one of only spaces, ends the loop as a cancel, just as no
    // answer does.
    while (Ask(input, out, "Serial number (empty to cancel): ", &strAnswer) && !strAnswer.empty()) {
        std::string strRefusal;
        if (ParseSerialNumber(strAnswer, pnSerialNumber, &strRefusal))
            return true;
        out << strRefusal << '\n';
    }
    return false;
}
