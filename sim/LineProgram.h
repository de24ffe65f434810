#pragma once
// A program that takes newline-ended text commands (application, programmer, debug
// interpreter), and the command tables they dispatch by.
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

#include "sim/UnitProgram.h"

template <class T>
struct CLineCommand {
    const char* m_pszText;
    bool m_bPrefix;  // the rest of the line is the command's argument
    void (T::*m_pfnHandle)(const std::string& strArgument);
};

// The first row that matches the line, in table order; false when none does.
template <class T, size_t N>
bool DispatchLine(T& program, const CLineCommand<T> (&aTable)[N], const std::string& strLine)
{
    for (const CLineCommand<T>& row : aTable) {
        const size_t nText = std::strlen(row.m_pszText);
        const bool bMatch = row.m_bPrefix ? strLine.compare(0, nText, row.m_pszText) == 0 : strLine == row.m_pszText;
        if (bMatch) {
            (program.*row.m_pfnHandle)(strLine.substr(nText));
            return true;
        }
    }
    return false;
}

class CLineProgram : public CUnitProgram {
public:
    using CUnitProgram::CUnitProgram;
    void OnByte(BYTE byte) override;
    uint64_t ReactionNs() const override;
    // The next nBytes bytes are data for handler, not text; a pause of more than the
    // firmware's frame time-out abandons them and the program takes text again.
    void ReadBinary(size_t nBytes, std::function<void(const std::string& strData)> handler);

protected:
    // Forgets a half-received line: the program has just taken over the UART.
    void ClearLine();
    // A whole line, without its newline; never empty.
    virtual void OnLine(const std::string& strLine) = 0;
    // The program's answer to a line it does not take, an overlong one included.
    virtual void Refuse(const std::string& strLine) = 0;
    // A command that ends without a newline: the text so far is one whole.
    virtual bool EndsWithoutNewline(const std::string& /*strLine*/) const { return false; }

private:
    bool TakeBinary(BYTE byte);
    void EndLine();

    std::string m_strLine;
    bool m_bOverlong = false;
    size_t m_nBinaryLeft = 0;
    std::string m_strBinary;
    std::function<void(const std::string& strData)> m_binaryHandler;
    uint64_t m_nLastByteNs = 0;
};
