// Which of the two application images a GF9452v board takes: told by three registers the
// boot loader reads for us.
#include <cstdio>
#include <string>

#include "controllers/OkiBootLoaderLink.h"
#include "controllers/OkiImageVariant.h"
#include "link/AskAndWait.h"
#include "link/HardwareFlags.h"

const int g_anVariant24Registers[VARIANT_24_REGISTER_COUNT] = {0x0000, 0x4000, 0x4002, 0x4012};

namespace {
constexpr UINT kQueryTimeoutMs = 50;
constexpr int kQueryReplySize = 4;
constexpr int kQueryRetries = 3;
constexpr int kNoValue = -1;
constexpr int kExpectedId = 0xC2;

// The two hexadecimal digits of the reply; kNoValue when the boot loader refused ("!\n")
// or sent no number.
int QueryRegister(CSerialPort& port, const char* pszCommand)
{
    std::string strReply = AskUnit(port, pszCommand, kQueryTimeoutMs, kQueryReplySize, 0, kQueryRetries);
    unsigned int nValue = 0;
    if (HoldsOkiPrompt(strReply) || std::sscanf(strReply.c_str(), "%2x", &nValue) != 1)
        return kNoValue;
    return int(nValue);
}

bool IsVariant24(int nRegisters)
{
    for (int nValue : g_anVariant24Registers)
        if (nValue == nRegisters)
            return true;
    return false;
}
}  // namespace

int CSerialPort::DetectOKIImageVariant(std::string* status)
{
    m_wHardwareFlags = uint16_t(m_wHardwareFlags & ~HWF_VARIANT_24);
    if (!ConnectNewOKIBootLoader(status)) {
        ClosePort();
        return 0;
    }
    if (QueryRegister(*this, "dwwvh90ff;\n") != kExpectedId || QueryRegister(*this, "dwwvh92ff;\n") == kExpectedId)
        return 0;
    const int nHigh = QueryRegister(*this, "dwwvhb2ea;\n");
    const int nLow = QueryRegister(*this, "dwwvhb2eb;\n");
    if (nHigh == kNoValue || nLow == kNoValue)
        return 0;
    const bool bVariant24 = IsVariant24(nHigh * 256 + nLow);
    SetFlagIf(m_wHardwareFlags, HWF_VARIANT_24, bVariant24);
    return bVariant24 ? 1 : 0;
}
