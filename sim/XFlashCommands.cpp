/*
 * Answers the external-flash command lines against the unit's UM_XFLASH memory. OnLine matches a
 * line to a "de" prefix through the command table. Each handler answers at once on a bad argument,
 * or answers later through the unit's After or WriteMemory. The chip model is read from the unit's
 * hardware memory on each call, so sector size and erase time follow it. A page write takes two
 * steps: "dea" asks the line program for a fixed-size binary frame, and WritePageFrame checks and
 * programs it.
 */
#include "sim/XFlashCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "link/LinkChecksum.h"
#include "sim/Unit.h"
#include "sim/UnitTimings.h"

namespace {
constexpr size_t kPageBytes = 128;
// 134 bytes: a little-endian page number, 128 data bytes, and the little-endian link checksum of
// the first 130 bytes.
constexpr size_t kFrameBytes = 2 + kPageBytes + 4;  // page number, data, link checksum
// The firmware reads the flash and runs the checksum table at about 4 us a byte.
constexpr uint64_t kChecksumNsPerByte = 4 * SIM_NS_PER_US;
// 128 bytes at 20 us each gives 2.56 ms per page, whatever the page holds.
constexpr uint64_t kPageProgramNs = kPageBytes * 20 * SIM_NS_PER_US;
// Result characters: 'S' done; 'C' the frame's checksum did not match, 'V' the page did not
// read back (it was not erased), 'A' an address outside the chip.
constexpr char kDone = 'S';
constexpr char kBadFrame = 'C';
constexpr char kNotErased = 'V';
constexpr char kBadAddress = 'A';

// Exactly nDigits lower- or upper-case hexadecimal digits.
bool ParseHex(const std::string& str, size_t nDigits, size_t* pn)
{
    // The length check makes the field fixed-width, so "0a" is refused where four digits are
    // wanted, and so are signs or spaces that strtoul would accept.
    if (str.size() != nDigits || str.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    *pn = size_t(std::strtoul(str.c_str(), nullptr, 16));
    return true;
}

// Least significant byte first: bytes 0x01 0x02 0x00 0x00 give 0x201.
uint32_t Little32(const std::string& str, size_t nAt)
{
    return uint32_t(BYTE(str[nAt])) | uint32_t(BYTE(str[nAt + 1])) << 8 | uint32_t(BYTE(str[nAt + 2])) << 16 |
           uint32_t(BYTE(str[nAt + 3])) << 24;
}

std::string Result(char cResult)
{
    return std::string{cResult, '\n'};
}
}  // namespace

const CLineCommand<CXFlashCommands> CXFlashCommands::s_aCommands[] = {
    {"dei", false, &CXFlashCommands::Identify},
    {"del", true, &CXFlashCommands::Hold},
    {"deb", true, &CXFlashCommands::PageChecksum},
    {"dec", true, &CXFlashCommands::RangeChecksum},
    {"ded", true, &CXFlashCommands::EraseSector},
    {"dea", false, &CXFlashCommands::WritePage},
};

// Indexed by EXFlashChip; each reports its device and maker codes.
const CXFlashCommands::CChip CXFlashCommands::s_aChips[] = {
    {"b7bf", 4096, 25 * SIM_NS_PER_MS},
    {"a401", 65536, 700 * SIM_NS_PER_MS},
    {"b6bf", 4096, 25 * SIM_NS_PER_MS},
};

bool CXFlashCommands::OnLine(const std::string& strLine)
{
    return DispatchLine(*this, s_aCommands, strLine);
}

const CXFlashCommands::CChip& CXFlashCommands::Chip() const
{
    const size_t nChip = m_unit.Memories().At(UM_HARDWARE, UNIT_HW_XFLASH_CHIP);
    // A chip number past the table falls back to the last entry instead of indexing out of it.
    return s_aChips[std::min(nChip, std::size(s_aChips) - 1)];
}

void CXFlashCommands::Identify(const std::string& /*strArgument*/)
{
    m_unit.Answer(std::string(Chip().m_pszIdentity) + "\n");
}

// "del0" holds the firmware off the flash while it is rewritten, "del1" lets it read again.
void CXFlashCommands::Hold(const std::string& strArgument)
{
    // Only "0" and "1" are accepted, and the answer is then an empty line; nothing in the
    // simulated memory changes.
    m_unit.Answer(strArgument == "0" || strArgument == "1" ? "\n" : Result(kBadAddress));
}

void CXFlashCommands::AnswerChecksum(size_t nOffset, size_t nLength, uint64_t nDelayNs)
{
    const std::vector<BYTE>& abFlash = m_unit.Memories().Bytes(UM_XFLASH);
    char szAnswer[16];
    BuildLinkChecksumTable();
    // The checksum is taken now, from the flash as it is when the command arrives; only the answer
    // waits for nDelayNs.
    std::snprintf(szAnswer, sizeof szAnswer, "%08x\n", unsigned(LinkChecksum(abFlash.data() + nOffset, nLength)));
    m_unit.After(nDelayNs, [this, strAnswer = std::string(szAnswer)] { m_unit.Answer(strAnswer); });
}

void CXFlashCommands::PageChecksum(const std::string& strArgument)
{
    size_t nPage = 0;
    // Four hex digits of page number; a page ending past the chip is refused with 'A'. Page 0x0010
    // sums bytes 2048 to 2175 and answers after 512 us.
    if (!ParseHex(strArgument, 4, &nPage) || (nPage + 1) * kPageBytes > m_unit.Memories().Bytes(UM_XFLASH).size())
        m_unit.Answer(Result(kBadAddress));
    else
        AnswerChecksum(nPage * kPageBytes, kPageBytes, kPageBytes * kChecksumNsPerByte);
}

void CXFlashCommands::RangeChecksum(const std::string& strArgument)
{
    size_t nOffset = 0, nLength = 0;
    const size_t nSize = m_unit.Memories().Bytes(UM_XFLASH).size();
    // Twelve digits: a six-digit offset, then a six-digit length. "000100000080" sums 128 bytes
    // from 0x100 and answers after 512 us. The length is tested against nSize - nOffset so that
    // the sum cannot wrap.
    if (strArgument.size() != 12 || !ParseHex(strArgument.substr(0, 6), 6, &nOffset) ||
        !ParseHex(strArgument.substr(6), 6, &nLength) || nOffset > nSize || nLength > nSize - nOffset)
        m_unit.Answer(Result(kBadAddress));
    else
        AnswerChecksum(nOffset, nLength, nLength * kChecksumNsPerByte);
}

void CXFlashCommands::EraseSector(const std::string& strArgument)
{
    const CChip& chip = Chip();
    size_t nSector = 0;
    // The sector size comes from the chip: sector 3 starts at 12288 on a 4096-byte-sector chip and
    // at 196608 on the 65536-byte one.
    if (!ParseHex(strArgument, 4, &nSector) || (nSector + 1) * chip.m_nSectorBytes > m_unit.Memories().Bytes(UM_XFLASH).size()) {
        m_unit.Answer(Result(kBadAddress));
        return;
    }
    // Erase sets the whole sector to 0xFF and answers 'S' once the chip's erase time has passed.
    m_unit.WriteMemory(UM_XFLASH, nSector * chip.m_nSectorBytes, std::vector<BYTE>(chip.m_nSectorBytes, 0xFF),
                       chip.m_nSectorEraseNs, false, [this] { m_unit.Answer(Result(kDone)); });
}

void CXFlashCommands::WritePage(const std::string& /*strArgument*/)
{
    // The frame is binary, not a line, so the line program is asked to deliver exactly kFrameBytes
    // to WritePageFrame.
    m_program.ReadBinary(kFrameBytes, [this](const std::string& strFrame) { WritePageFrame(strFrame); });
}

// Programming clears bits only: a page not erased first does not read back as sent.
void CXFlashCommands::WritePageFrame(const std::string& strFrame)
{
    BuildLinkChecksumTable();
    const BYTE* pBody = reinterpret_cast<const BYTE*>(strFrame.data());
    // A bad checksum rejects the frame before its page number is used.
    if (LinkChecksum(pBody, 2 + kPageBytes) != Little32(strFrame, 2 + kPageBytes)) {
        m_unit.Answer(Result(kBadFrame));
        return;
    }
    // Page number low byte first: bytes 0x02 0x01 give page 258, which is offset 33024.
    const size_t nOffset = size_t(pBody[0] | pBody[1] << 8) * kPageBytes;
    const std::vector<BYTE>& abFlash = m_unit.Memories().Bytes(UM_XFLASH);
    if (nOffset + kPageBytes > abFlash.size()) {
        m_unit.Answer(Result(kBadAddress));
        return;
    }
    std::vector<BYTE> abPage(abFlash.begin() + std::ptrdiff_t(nOffset), abFlash.begin() + std::ptrdiff_t(nOffset + kPageBytes));
    bool bReadsBack = true;
    // Each stored byte becomes old AND new, and the page reads back only if that equals what was
    // sent. Old 0xF0 with new 0x0F gives 0x00, so the answer is 'V'.
    for (size_t i = 0; i < kPageBytes; ++i) {
        abPage[i] &= pBody[2 + i];
        bReadsBack = bReadsBack && abPage[i] == pBody[2 + i];
    }
    // The ANDed page is written even when it does not read back; the answer comes after
    // kPageProgramNs.
    m_unit.WriteMemory(UM_XFLASH, nOffset, abPage, kPageProgramNs, false,
                       [this, bReadsBack] { m_unit.Answer(Result(bReadsBack ? kDone : kNotErased)); });
}
