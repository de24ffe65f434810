#include "sim/OkiLink.h"

#include <cstring>

#include "sim/OkiController.h"
#include "sim/Unit.h"

namespace {
constexpr const char* kPassThrough = "dwxv;";
// A console handed over and then left alone this long is the interpreter's again, so a
// unit an installer abandoned mid-way answers "?" as its interpreter once more.
constexpr uint64_t kConsoleIdleNs = 5000 * SIM_NS_PER_MS;

bool IsDigit(const std::string& str)
{
    return str.size() == 1 && str[0] >= '0' && str[0] <= '9';
}

// The command before the closing ";", false when there is none.
bool BeforeSemicolon(const std::string& strArgument, std::string* pstrCommand)
{
    if (strArgument.empty() || strArgument.back() != ';')
        return false;
    *pstrCommand = strArgument.substr(0, strArgument.size() - 1);
    return true;
}
}  // namespace

const COkiLink::CLinkCommand COkiLink::s_aCommands[] = {
    {"dwbv", &COkiLink::Console},
    {"dwav", &COkiLink::Setting},
    {"dwdv", &COkiLink::Setting},
    {"dwwv", &COkiLink::Write},
    {kPassThrough, &COkiLink::PassThrough},
    {"dR", &COkiLink::ResetLine},
};

COkiController& COkiLink::Oki()
{
    return m_unit.Oki();
}

bool COkiLink::OnLine(const std::string& strLine)
{
    for (const CLinkCommand& row : s_aCommands) {
        const size_t nPrefix = std::strlen(row.m_pszPrefix);
        if (strLine.compare(0, nPrefix, row.m_pszPrefix) == 0) {
            m_nLastUseNs = m_unit.Now();
            return (this->*row.m_pfnHandle)(strLine.substr(nPrefix));
        }
    }
    return false;
}

bool COkiLink::EndsWithoutNewline(const std::string& strLine)
{
    return strLine.size() > std::strlen(kPassThrough) && strLine.back() == ';' && strLine.rfind(kPassThrough, 0) == 0;
}

bool COkiLink::Forward(const std::string& strLine)
{
    const uint64_t nNow = m_unit.Now();
    m_bHandedOver = m_bHandedOver && nNow - m_nLastUseNs <= kConsoleIdleNs;
    if (!m_bHandedOver || strLine.empty())
        return false;
    m_nLastUseNs = nNow;
    Oki().OnCommand(strLine);
    return true;
}

bool COkiLink::Console(const std::string& strArgument)
{
    if (strArgument != "0" && strArgument != "1")
        return false;
    m_bHandedOver = strArgument == "0";
    m_unit.Answer("\n");
    return true;
}

// The board's audio and debug lines: nothing the simulator models depends on them.
bool COkiLink::Setting(const std::string& strArgument)
{
    if (!IsDigit(strArgument))
        return false;
    m_unit.Answer("\n");
    return true;
}

bool COkiLink::Write(const std::string& strArgument)
{
    std::string strCommand;
    if (!BeforeSemicolon(strArgument, &strCommand))
        return false;
    m_unit.Answer("\n");
    Oki().OnCommand(strCommand);
    return true;
}

// The interpreter knows the loader's frame headers: it has to, to take their binary data
// off its line input.
bool COkiLink::PassThrough(const std::string& strArgument)
{
    std::string strHeader;
    if (!BeforeSemicolon(strArgument, &strHeader))
        return false;
    const size_t nFrameBytes = Oki().FrameBytes(strHeader);
    if (nFrameBytes == 0)
        Oki().OnCommand(strHeader);
    else
        m_program.ReadBinary(nFrameBytes,
                             [this, strHeader](const std::string& strData) { Oki().OnFrame(strHeader, strData); });
    return true;
}

// "dR" + the reset lines as a number: bit 0 holds the controller in reset; the other bits
// drive lines the simulator does not model.
bool COkiLink::ResetLine(const std::string& strArgument)
{
    if (!IsDigit(strArgument))
        return false;
    m_unit.Answer("\n");
    Oki().HoldReset(((strArgument[0] - '0') & 1) != 0);
    return true;
}
