// The unit's serial number: read and checked through the ISP loader, asked for when the
// unit holds none, and written back as a record with its byte sum.
#include "controllers/SerialNumber.h"

#include <cstring>

#include "link/SerialPort.h"

const char* const g_apszUnsetSerialNumbers[UNSET_SERIAL_NUMBER_COUNT] = {
    "01234567", "00000000", "000000", "0", " ", "",
};

namespace {
const char kSerialNumberText[] = "Serial number ";
const char kFailedText[] = "**Failed to set serial number";

// The loader in programming mode, where its EEPROM byte commands work.
bool ReachLoaderProgramming(CSerialPort& port, std::string* status)
{
    return port.ConnectLoader(status) && port.LoaderEnterProgramming();
}

// The user's number as the record's text; false when nobody answered with one in range.
bool AskSerialNumber(CSerialPort& port, char* pszText)
{
    CSerialNumberPrompt* pPrompt = port.m_pPlatform->m_pPrompt;
    long nSerialNumber = 0;
    if (pPrompt == nullptr || !pPrompt->AskSerialNumber(&nSerialNumber))
        return false;
    // More digits than the record holds would be cut short, not stored.
    if (nSerialNumber < SERIAL_NUMBER_LOWEST || nSerialNumber > SERIAL_NUMBER_HIGHEST)
        return false;
    CSerialPort::FormatSerialText(pszText, "%ld", nSerialNumber);
    return true;
}
}  // namespace

bool SerialNumberIsSet(const char* pszText)
{
    for (const char* pszUnset : g_apszUnsetSerialNumbers)
        if (std::strcmp(pszText, pszUnset) == 0)
            return false;
    return true;
}

int CSerialPort::ReadSerialNumber(char* pszBuffer, std::string* status)
{
    if (!ReachLoaderProgramming(*this, status))
        return 0;
    int nAddress = SERIAL_NUMBER_ADDRESS;
    uint16_t wSum = 0;
    int nRead = 0;
    while (nRead < SERIAL_NUMBER_MAX_CHARS) {
        const BYTE b = ReadLoaderEEPROMByte(nAddress++);
        pszBuffer[nRead++] = char(b);
        wSum = uint16_t(wSum + b);
        if (b == 0)
            break;
    }
    pszBuffer[nRead] = '\0';
    const BYTE bLow = ReadLoaderEEPROMByte(nAddress);
    const BYTE bHigh = ReadLoaderEEPROMByte(nAddress + 1);
    return uint16_t(bHigh << 8 | bLow) == wSum ? 1 : 0;
}

int CSerialPort::WriteSerialNumber(const char* pszText, std::string* status)
{
    if (!ReachLoaderProgramming(*this, status))
        return 0;
    int nAddress = SERIAL_NUMBER_ADDRESS;
    uint16_t wSum = 0;
    for (int i = 0; i < SERIAL_NUMBER_MAX_CHARS; ++i) {
        const BYTE b = BYTE(pszText[i]);
        if (!WriteLoaderEEPROMByte(b, nAddress++))
            return 0;
        if (b == 0)
            break;
        wSum = uint16_t(wSum + b);
    }
    if (!WriteLoaderEEPROMByte(BYTE(wSum & 0xFF), nAddress))
        return 0;
    return WriteLoaderEEPROMByte(BYTE(wSum >> 8), nAddress + 1);
}

int CSerialPort::SetSerialNumber(std::string* status)
{
    char szText[SERIAL_TEXT_BUFFER_SIZE] = {};
    if (ReadSerialNumber(szText, status) && SerialNumberIsSet(szText)) {
        *status = kSerialNumberText + std::string(szText);
        return 1;
    }
    if (AskSerialNumber(*this, szText) && WriteSerialNumber(szText, status)) {
        *status = kSerialNumberText + std::string(szText);
        return 1;
    }
    *status = kFailedText;
    return 0;
}
