/*
 * Builds the up to eight device paths behind COM1 to COM8 and resolves a COM name to its path. The
 * list comes either from a colon-separated environment value or from a scan of the device tree.
 * The scan takes resolved by-id links first, then ttyUSB and ttyACM nodes, then built-in UARTs
 * with hardware behind them, each group in NaturalLess order. CPortListBuilder drops duplicates
 * and anything past the eighth entry.
 */
#include "platform/PortMap.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
const std::string kComPrefix = "\\\\.\\COM";

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

size_t DigitRunEnd(const std::string& str, size_t nPos)
{
    while (nPos < str.size() && IsDigit(str[nPos]))
        ++nPos;
    return nPos;
}

// -1, 0 or 1 as the numbers written str[nBegin, nEnd) compare, leading zeros ignored.
int CompareNumbers(const std::string& strA, size_t nA, size_t nAEnd, const std::string& strB, size_t nB,
                   size_t nBEnd)
{
    while (nA < nAEnd && strA[nA] == '0')
        ++nA;
    while (nB < nBEnd && strB[nB] == '0')
        ++nB;
    // With leading zeros gone, the longer run is the larger number and equal lengths compare
    // correctly as text. For example, "12" against "9" gives 1 on length alone.
    if (nAEnd - nA != nBEnd - nB)
        return nAEnd - nA < nBEnd - nB ? -1 : 1;
    int nCompare = strA.compare(nA, nAEnd - nA, strB, nB, nBEnd - nB);
    return (nCompare > 0) - (nCompare < 0);
}

// "ttyUSB12" for prefix "ttyUSB": the prefix and a number, nothing else.
bool IsNumberedName(const std::string& strName, const std::string& strPrefix)
{
    // Needs at least one character after the prefix, and every one of them a digit: "ttyUSB" and
    // "ttyUSB1a" are rejected.
    return strName.size() > strPrefix.size() && strName.compare(0, strPrefix.size(), strPrefix) == 0 &&
           DigitRunEnd(strName, strPrefix.size()) == strName.size();
}

// Names in dir (all of them when strPrefix is empty, else the numbered ones), natural order.
std::vector<std::string> SortedNames(const fs::path& dir, const std::string& strPrefix)
{
    std::vector<std::string> astrNames;
    std::error_code ec;
    // Because the error_code overloads are used, a missing or unreadable directory gives an empty
    // or partial list rather than an exception.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string strName = it->path().filename().string();
        if (strPrefix.empty() || IsNumberedName(strName, strPrefix))
            astrNames.push_back(strName);
    }
    std::sort(astrNames.begin(), astrNames.end(), NaturalLess);
    return astrNames;
}

// A built-in UART slot is listed by the kernel even when no chip answers at it; only a
// port with a device behind it and a known port type (not 0, "unknown") is real.
bool IsRealUart(const fs::path& sysRoot, const std::string& strName)
{
    fs::path ttyDir = sysRoot / "class" / "tty" / strName;
    std::error_code ec;
    if (!fs::exists(ttyDir / "device", ec))
        return false;
    std::ifstream typeFile(ttyDir / "type");
    int nType = 0;
    // A missing or non-numeric type file fails the read and counts as no UART.
    return static_cast<bool>(typeFile >> nType) && nType != 0;
}

class CPortListBuilder {
public:
    void Add(const std::string& strPath)
    {
        // Duplicates are dropped, so a by-id link and the ttyUSB node it resolves to share one COM
        // number, the one the first of them got.
        bool bFull = m_astrPaths.size() >= size_t(CPortMap::MAX_PORTS);
        if (!bFull && std::find(m_astrPaths.begin(), m_astrPaths.end(), strPath) == m_astrPaths.end())
            m_astrPaths.push_back(strPath);
    }
    std::vector<std::string> m_astrPaths;
};
}  // namespace

bool NaturalLess(const std::string& strA, const std::string& strB)
{
    size_t nA = 0, nB = 0;
    while (nA < strA.size() && nB < strB.size()) {
        if (IsDigit(strA[nA]) && IsDigit(strB[nB])) {
            size_t nAEnd = DigitRunEnd(strA, nA), nBEnd = DigitRunEnd(strB, nB);
            if (int nCompare = CompareNumbers(strA, nA, nAEnd, strB, nB, nBEnd))
                return nCompare < 0;
            nA = nAEnd;
            nB = nBEnd;
        } else if (strA[nA] != strB[nB]) {
            return strA[nA] < strB[nB];
        } else {
            ++nA;
            ++nB;
        }
    }
    // When one string runs out, the one with less left is smaller, e.g. "abc" sorts before "abc1".
    // Equal remainders give false both ways.
    return strA.size() - nA < strB.size() - nB;
}

CPortMap::CPortMap(std::vector<std::string> astrPaths) : m_astrPaths(std::move(astrPaths))
{
    // Extra paths are cut off here, so every map holds at most MAX_PORTS entries whatever the
    // source.
    if (m_astrPaths.size() > size_t(MAX_PORTS))
        m_astrPaths.resize(MAX_PORTS);
}

CPortMap CPortMap::FromEnvironment()
{
    const char* pszList = std::getenv("VIVORA_COM_PORTS");
    if (pszList != nullptr && *pszList != '\0')
        return FromList(pszList);
    return Scan();
}

CPortMap CPortMap::FromList(const std::string& strList)
{
    std::vector<std::string> astrPaths;
    size_t nStart = 0;
    size_t nColon = strList.find(':');
    while (nColon != std::string::npos) {
        // Every colon ends a field, so "/dev/ttyUSB0::/dev/ttyS0" maps COM1 to ttyUSB0, leaves
        // COM2 empty and maps COM3 to ttyS0.
        astrPaths.push_back(strList.substr(nStart, nColon - nStart));
        nStart = nColon + 1;
        nColon = strList.find(':', nStart);
    }
    astrPaths.push_back(strList.substr(nStart));
    return CPortMap(std::move(astrPaths));
}

CPortMap CPortMap::Scan(const std::string& strDevRoot, const std::string& strSysRoot)
{
    std::error_code ec;
    // Resolving the root gives the by-id targets and the root-joined names one form, so the
    // duplicate check in Add can match them. If the root cannot be resolved, every COM number is
    // left unmapped.
    fs::path devRoot = fs::canonical(strDevRoot, ec);
    if (ec)
        return CPortMap({});
    CPortListBuilder list;
    fs::path byId = devRoot / "serial" / "by-id";
    for (const std::string& strName : SortedNames(byId, "")) {
        // A broken link sets ec and is skipped. The next successful canonical call clears ec
        // again.
        fs::path target = fs::canonical(byId / strName, ec);
        if (!ec)
            list.Add(target.string());
    }
    for (const char* pszPrefix : {"ttyUSB", "ttyACM"})
        for (const std::string& strName : SortedNames(devRoot, pszPrefix))
            list.Add((devRoot / strName).string());
    for (const std::string& strName : SortedNames(devRoot, "ttyS"))
        if (IsRealUart(strSysRoot, strName))
            list.Add((devRoot / strName).string());
    return CPortMap(std::move(list.m_astrPaths));
}

std::string CPortMap::DevicePath(const std::string& strPortName) const
{
    // Allows exactly one character after the prefix, so a two-digit COM name never matches.
    bool bComName = strPortName.size() == kComPrefix.size() + 1 &&
                    strPortName.compare(0, kComPrefix.size(), kComPrefix) == 0;
    if (!bComName)
        return std::string();
    char cNumber = strPortName.back();
    // The check on cNumber runs first, so a character outside '1'..'8' never reaches the index.
    // For example, COM3 gives index 2, the third path.
    size_t nIndex = size_t(cNumber - '1');
    if (cNumber < '1' || cNumber > '8' || nIndex >= m_astrPaths.size())
        return std::string();
    return m_astrPaths[nIndex];
}
