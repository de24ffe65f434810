// The ISP loader's byte commands, as the motherboard programming uses them, and the
// loader's EEPROM byte operations.
#include <cstring>

#include "link/IspLoader.h"
#include "link/SerialPort.h"

namespace {
constexpr UINT kProgrammingModeMs = 100;
constexpr UINT kSignatureMs = 80;
constexpr UINT kFuseReadMs = 20;
constexpr UINT kFuseWriteMs = 100;
constexpr UINT kChipEraseMs = 100;
constexpr UINT kSlowChipEraseMs = 8000;  // models 8 and 12
constexpr UINT kExtendedAddressMs = 300;
constexpr UINT kPageLoadMs = 1000;
constexpr UINT kWritePageMs = 200;
constexpr UINT kFlashWordMs = 150;
constexpr UINT kEepromByteMs = 45;
constexpr UINT kMarkerMs = 45;
// WriteAndReadBytes is given three tries for each read command.
constexpr int kReadRetries = 3;
constexpr BYTE kPageLoadWords = 16;
constexpr int kEepromWritePasses = 6;

// The acknowledgement is the carriage return the loader answers with within nTimeout; its result
// is returned unchanged.
int SendAcknowledged(CSerialPort& port, const BYTE* pCommand, int nLength, UINT nTimeout)
{
    return port.WriteAndWaitForCR(reinterpret_cast<const char*>(pCommand), nLength, nTimeout);
}

int SendWithByte(CSerialPort& port, char chCommand, BYTE value, UINT nTimeout)
{
    const BYTE abCommand[] = {BYTE(chCommand), value};
    return SendAcknowledged(port, abCommand, sizeof abCommand, nTimeout);
}

// A letter and a 16-bit value, high byte first.
int SendWithAddress(CSerialPort& port, char chCommand, int nValue, UINT nTimeout)
{
    const BYTE abCommand[] = {BYTE(chCommand), BYTE(nValue >> 8), BYTE(nValue)};
    return SendAcknowledged(port, abCommand, sizeof abCommand, nTimeout);
}

// One letter answered by nCount bytes, copied out only when they all came.
int ReadBytes(CSerialPort& port, char chCommand, UINT nTimeout, BYTE* pOut, int nCount)
{
    // Four bytes cover the longest reply asked for here, the three signature bytes; the caller's
    // buffer is left untouched when the reply is short.
    BYTE abReply[4] = {};
    int nResult = port.WriteAndReadBytes(&chCommand, 1, nTimeout, abReply, nCount, kReadRetries);
    if (nResult)
        std::memcpy(pOut, abReply, size_t(nCount));
    return nResult;
}
}  // namespace

int CSerialPort::LoaderEnterProgramming()
{
    return WriteAndWaitForCR("P", 1, kProgrammingModeMs);
}

int CSerialPort::LoaderReadSignature(BYTE abSignature[3])
{
    return ReadBytes(*this, 's', kSignatureMs, abSignature, 3);
}

int CSerialPort::LoaderReadFuse(char chRegister, BYTE* pValue)
{
    return ReadBytes(*this, chRegister, kFuseReadMs, pValue, 1);
}

int CSerialPort::LoaderWriteFuse(char chRegister, BYTE value)
{
    // Writes use the lower-case letter: 'F' (0x46) + 32 = 'f' (0x66).
    return SendWithByte(*this, char(chRegister + 32), value, kFuseWriteMs);
}

int CSerialPort::LoaderChipErase()
{
    return WriteAndWaitForCR("e", 1, m_nModel == 8 || m_nModel == 12 ? kSlowChipEraseMs : kChipEraseMs);
}

int CSerialPort::LoaderSetAddress(int nAddress, UINT nTimeout)
{
    return SendWithAddress(*this, 'a', nAddress, nTimeout);
}

int CSerialPort::LoaderSetExtendedAddress(BYTE bAddressBits16To23)
{
    return SendWithByte(*this, 'n', bAddressBits16To23, kExtendedAddressMs);
}

int CSerialPort::LoaderLoadPageWords(const BYTE abData[32])
{
    // 34 bytes: 'C', the word count 16 and 32 data bytes; the reply up to the carriage return is
    // awaited for 1000 ms and its text discarded.
    BYTE abCommand[2 + 2 * kPageLoadWords] = {'C', kPageLoadWords};
    std::memcpy(abCommand + 2, abData, 2 * kPageLoadWords);
    return WriteAndReadUntil(abCommand, sizeof abCommand, '\r', kPageLoadMs, nullptr, 0);
}

int CSerialPort::LoaderWritePage(int nWordAddress)
{
    return SendWithAddress(*this, 'm', nWordAddress, kWritePageMs);
}

int CSerialPort::LoaderReadFlashWord(WORD* pWord)
{
    BYTE abWord[2];
    if (!ReadBytes(*this, 'R', kFlashWordMs, abWord, 2))
        return 0;
    *pWord = WORD(abWord[0] << 8 | abWord[1]);
    return 1;
}

int CSerialPort::LoaderReadEEPROM(BYTE* pValue)
{
    return ReadBytes(*this, 'D', kEepromByteMs, pValue, 1);
}

int CSerialPort::LoaderWriteEEPROM(BYTE value)
{
    return SendWithByte(*this, 'd', value, kEepromByteMs);
}

int CSerialPort::LoaderMarker(char chMarker)
{
    // The marker letter goes alone and is acknowledged like the other commands, within 45 ms.
    return WriteAndWaitForCR(&chMarker, 1, kMarkerMs);
}

int CSerialPort::WriteLoaderEEPROMByte(BYTE value, int nAddress)
{
    // Without its address acknowledged the loader points elsewhere: a byte read there
    // confirms nothing, and a byte written there would overwrite a neighbour.
    for (int nPass = 0; nPass < kEepromWritePasses; ++nPass) {
        // A read that brought nothing is no match, even for a zero byte.
        BYTE readBack = 0;
        // Each pass reads before it writes, so a byte already equal is never rewritten; the six
        // passes allow up to six writes, and 1 comes only from a read that matches.
        if (LoaderSetAddress(nAddress, LOADER_ADDRESS_EEPROM_MS) && LoaderReadEEPROM(&readBack) && readBack == value)
            return 1;
        // A write follows only an acknowledged address, for the reason given above.
        if (LoaderSetAddress(nAddress, LOADER_ADDRESS_EEPROM_MS))
            LoaderWriteEEPROM(value);
    }
    return 0;
}

BYTE CSerialPort::ReadLoaderEEPROMByte(int nAddress)
{
    // Failures are not reported: a short read leaves 0, which cannot be told from a stored zero,
    // and the read is made even when the address was not acknowledged.
    LoaderSetAddress(nAddress, LOADER_ADDRESS_EEPROM_MS);
    BYTE value = 0;
    LoaderReadEEPROM(&value);
    return value;
}
