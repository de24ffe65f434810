/*
 * Tests CTerminalLineInput over pipes: lines come out without their newline, a last line without
 * one still counts, end of input gives false, no byte past the line is read, and a byte on the
 * interrupt pipe ends a wait with false and is left unread.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "cli/LineInput.h"

namespace {
struct CTestPipe {
    CTestPipe() { (void)!pipe2(m_anFd, O_CLOEXEC); }
    ~CTestPipe()
    {
        for (int nFd : m_anFd)
            close(nFd);
    }
    int m_anFd[2] = {-1, -1};
};

class TerminalLineInput : public ::testing::Test {
protected:
    void Type(const std::string& strText) { ASSERT_EQ(ssize_t(strText.size()), write(m_anInput[1], strText.data(), strText.size())); }
    std::string Remaining()
    {
        // Closing the write end lets the read loop stop at end of file instead of blocking.
        close(m_anInput[1]);
        m_anInput[1] = -1;
        std::string strRest;
        char ch;
        while (read(m_anInput[0], &ch, 1) == 1)
            strRest += ch;
        return strRest;
    }

    CTestPipe m_inputPipe;
    CTestPipe m_interruptPipe;
    // The pipes are declared before m_input, so their descriptors exist when it is built.
    int* m_anInput = m_inputPipe.m_anFd;
    int* m_anInterrupt = m_interruptPipe.m_anFd;
    CTerminalLineInput m_input{m_anInput[0], m_anInterrupt[0]};
};
}  // namespace

TEST_F(TerminalLineInput, LinesThenALastOneWithoutItsEndThenNothing)
{
    Type("first\n\nlast");
    close(m_anInput[1]);
    m_anInput[1] = -1;
    std::string strLine;
    EXPECT_TRUE(m_input.ReadLine(&strLine));
    EXPECT_EQ("first", strLine);
    EXPECT_TRUE(m_input.ReadLine(&strLine));
    EXPECT_EQ("", strLine);
    EXPECT_TRUE(m_input.ReadLine(&strLine));
    EXPECT_EQ("last", strLine);
    EXPECT_FALSE(m_input.ReadLine(&strLine));
    EXPECT_FALSE(m_input.ReadLine(&strLine));
}

TEST_F(TerminalLineInput, ReadsNoFurtherThanTheLine)
{
    Type("12345\nmore\n");
    std::string strLine;
    EXPECT_TRUE(m_input.ReadLine(&strLine));
    EXPECT_EQ("more\n", Remaining());
}

TEST_F(TerminalLineInput, AnInterruptEndsTheWaitAndIsLeftUnread)
{
    Type("partial");
    ASSERT_EQ(1, write(m_anInterrupt[1], "!", 1));
    std::string strLine;
    EXPECT_FALSE(m_input.ReadLine(&strLine));
    char ch = 0;
    EXPECT_EQ(1, read(m_anInterrupt[0], &ch, 1)) << "the interrupt stays for its owner";
}
