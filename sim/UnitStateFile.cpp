// The state file of the unit's memories: "VIVUNIT\0", the format version and the section
// count, then per memory its id, length and link checksum (32-bit little-endian) and bytes.
#include <cstring>
#include <fstream>
#include <sstream>

#include "link/LinkChecksum.h"
#include "sim/UnitMemories.h"

namespace {
// Compared byte for byte, trailing zero included, with a file's first eight bytes.
constexpr char kMagic[8] = {'V', 'I', 'V', 'U', 'N', 'I', 'T', '\0'};
constexpr uint32_t kFormatVersion = 1;

// Least significant byte first: 0x0102 is appended as 02 01 00 00.
void Put32(std::string& str, uint32_t dw)
{
    for (int i = 0; i < 4; ++i)
        str += char((dw >> (8 * i)) & 0xFF);
}

// Reads the file as a stream of fields; any read past the end marks it truncated.
class CStateReader {
public:
    explicit CStateReader(const std::string& str) : m_str(str) {}
    bool Take(void* pOut, size_t n)
    {
        // Compares against the bytes that are left instead of adding n to m_nPos, so even a huge n
        // is refused without wrapping; the position does not move on failure.
        if (n > m_str.size() - m_nPos)
            return false;
        std::memcpy(pOut, m_str.data() + m_nPos, n);
        m_nPos += n;
        return true;
    }
    bool Take32(uint32_t* pdw)
    {
        BYTE ab[4];
        if (!Take(ab, 4))
            return false;
        *pdw = uint32_t(ab[0]) | uint32_t(ab[1]) << 8 | uint32_t(ab[2]) << 16 | uint32_t(ab[3]) << 24;
        return true;
    }
    // Lets Load refuse a file with bytes after its last section.
    bool AtEnd() const { return m_nPos == m_str.size(); }

private:
    std::string m_str;
    size_t m_nPos = 0;
};

// A null pstrError is allowed: the message is dropped and false is still returned.
bool Fail(std::string* pstrError, const std::string& strPath, const std::string& strWhy)
{
    if (pstrError != nullptr)
        *pstrError = "state file " + strPath + ": " + strWhy;
    return false;
}

bool Why(std::string* pstrWhy, const std::string& str)
{
    *pstrWhy = str;
    return false;
}

// One section into its memory; the sizes are this simulator's, a file from another build
// with other sizes is refused rather than half applied.
bool ReadSection(CStateReader& reader, std::vector<std::vector<BYTE>>& aab, std::string* pstrWhy)
{
    uint32_t dwId = 0, dwLength = 0, dwSum = 0;
    if (!reader.Take32(&dwId) || !reader.Take32(&dwLength) || !reader.Take32(&dwSum))
        return Why(pstrWhy, "truncated section header");
    // Ids index g_aUnitMemoryInfo, so anything at or past UM_COUNT is refused before that lookup.
    if (dwId >= UM_COUNT)
        return Why(pstrWhy, "unknown memory section " + std::to_string(dwId));
    const CUnitMemoryInfo& info = g_aUnitMemoryInfo[dwId];
    // The size must match this build exactly; for example, a section one byte short is refused,
    // never padded.
    if (dwLength != info.m_nSize)
        return Why(pstrWhy, std::string(info.m_pszName) + " has the wrong size");
    std::vector<BYTE>& ab = aab[dwId];
    // Reads straight into the staged vector, whose size already equals the checked length.
    if (!reader.Take(ab.data(), ab.size()))
        return Why(pstrWhy, std::string(info.m_pszName) + " is truncated");
    // The checksum covers the section's bytes alone, not its header.
    if (LinkChecksum(ab.data(), ab.size()) != dwSum)
        return Why(pstrWhy, std::string(info.m_pszName) + " fails its checksum");
    return true;
}
}  // namespace

bool CUnitMemories::Save(const std::string& strPath, std::string* pstrError) const
{
    // Both Save and Load build the table before their first LinkChecksum call, so neither depends
    // on the other having run.
    BuildLinkChecksumTable();
    std::string str(kMagic, sizeof kMagic);
    Put32(str, kFormatVersion);
    // Every memory is always written, so a file from this build lists UM_COUNT sections.
    Put32(str, UM_COUNT);
    for (int i = 0; i < UM_COUNT; ++i) {
        const std::vector<BYTE>& ab = m_aabMemory[size_t(i)];
        Put32(str, uint32_t(i));
        Put32(str, uint32_t(ab.size()));
        Put32(str, LinkChecksum(ab.data(), ab.size()));
        str.append(ab.begin(), ab.end());
    }
    // The file is truncated in place, so a failed write can leave a partial file; CUnitStateKeeper
    // therefore saves to a temporary name first.
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(str.data(), std::streamsize(str.size())) || !file.flush())
        return Fail(pstrError, strPath, "cannot be written");
    return true;
}

// Sections a file from an older simulator lacks keep what they hold now.
bool CUnitMemories::Load(const std::string& strPath, std::string* pstrError)
{
    BuildLinkChecksumTable();
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
        return Fail(pstrError, strPath, "cannot be read");
    std::ostringstream contents;
    // The whole file is read into memory before any field is parsed.
    contents << file.rdbuf();
    CStateReader reader(contents.str());
    char acMagic[sizeof kMagic];
    uint32_t dwVersion = 0, dwSections = 0;
    if (!reader.Take(acMagic, sizeof acMagic) || std::memcmp(acMagic, kMagic, sizeof kMagic) != 0)
        return Fail(pstrError, strPath, "not a unit state file");
    if (!reader.Take32(&dwVersion) || dwVersion != kFormatVersion)
        return Fail(pstrError, strPath, "unsupported format version " + std::to_string(dwVersion));
    // More sections than this build knows are refused; fewer pass this test.
    if (!reader.Take32(&dwSections) || dwSections > UM_COUNT)
        return Fail(pstrError, strPath, "bad section count");
    // Works on a copy and commits only at the end, so any failure leaves the current memories
    // untouched.
    std::vector<std::vector<BYTE>> aab = m_aabMemory;
    std::string strWhy;
    // An id repeated in the file is read again, and its later copy replaces the earlier one.
    for (uint32_t i = 0; i < dwSections; ++i)
        if (!ReadSection(reader, aab, &strWhy))
            return Fail(pstrError, strPath, strWhy);
    if (!reader.AtEnd())
        return Fail(pstrError, strPath, "trailing bytes after the last section");
    m_aabMemory = std::move(aab);
    return true;
}
