/*
 * Feeds a fixed queue of lines to code that reads through CLineInput, one line per ReadLine, then
 * reports end of input. It never claims to echo.
 */
#pragma once
// Typed lines for the prompts, then the end of input.
#include <deque>
#include <string>

#include "cli/LineInput.h"

class CScriptedLineInput final : public CLineInput {
public:
    CScriptedLineInput() = default;
    explicit CScriptedLineInput(std::deque<std::string> astrLines) : m_astrLines(std::move(astrLines)) {}

    bool ReadLine(std::string* pstrLine) override
    {
        if (m_astrLines.empty())
            return false;
        *pstrLine = m_astrLines.front();
        m_astrLines.pop_front();
        return true;
    }
    bool Echoes() const override { return false; }

    // Public, so tests can see which lines were not consumed.
    std::deque<std::string> m_astrLines;
};
