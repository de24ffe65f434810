#pragma once
// Lines typed by the user, for the licence and serial-number questions.
#include <string>

class CLineInput {
public:
    virtual ~CLineInput() = default;
    // The next line without its end; false at the end of input or when a signal came first.
    virtual bool ReadLine(std::string* pstrLine) = 0;
    // Whether what the user types shows on the output by itself (a terminal echoes it).
    virtual bool Echoes() const = 0;
};

// Reads a descriptor (the terminal, or whatever stdin is) and gives up as soon as the
// interrupt descriptor turns readable: Ctrl-C answers a question with "no". The signal is
// left for its owner to take.
class CTerminalLineInput final : public CLineInput {
public:
    CTerminalLineInput(int nFd, int nInterruptFd) : m_nFd(nFd), m_nInterruptFd(nInterruptFd) {}

    bool ReadLine(std::string* pstrLine) override;
    bool Echoes() const override;

private:
    // 1 a byte, 0 end of input, -1 interrupted or failed.
    int ReadByte(char* pch);

    int m_nFd;
    int m_nInterruptFd;
    bool m_bEnded = false;
};
