/*
 * Turns a comma-separated KEY=VALUE text into a CFaultSpec and then applies it. A table maps each
 * key to its parser and to the form its message shows. CFaultInjector draws per-byte drop and
 * corrupt from a seeded generator and checks times against the silence stretch. Items fill a local
 * spec that is copied out only when every item parses, so a failure leaves the caller's spec
 * untouched.
 */
#include "sim/UnitFaults.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "sim/SimScheduler.h"

namespace {
constexpr uint32_t kFaultStream = 0xFA17u;
constexpr double kChanceSteps = 16777216.0;  // 2^24: chances resolve to 1 in 16 million

bool ParseCount(const std::string& strText, uint64_t* pn)
{
    if (strText.empty() || strText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // errno is cleared because strtoull only sets it on overflow; the digit check has already
    // ruled out signs and spaces.
    errno = 0;
    *pn = std::strtoull(strText.c_str(), nullptr, 10);
    return errno == 0;
}

bool ParseChance(const std::string& strText, double* pf)
{
    if (strText.empty() || strText.find_first_not_of("0123456789.eE-+") != std::string::npos)
        return false;
    char* pEnd = nullptr;
    *pf = std::strtod(strText.c_str(), &pEnd);
    // strtod must use up the whole text and land in 0..1, so "1e-3" passes while "1.5" or "0.1x"
    // fail.
    return *pEnd == '\0' && *pf >= 0.0 && *pf <= 1.0;
}

bool ParseSilence(const std::string& strText, CFaultSpec* pSpec)
{
    // "2000+1500" silences from 2000 ms for 1500 ms; only the first '+' splits, so a second '+'
    // makes the length fail.
    const size_t nPlus = strText.find('+');
    return nPlus != std::string::npos && ParseCount(strText.substr(0, nPlus), &pSpec->m_nSilenceStartMs) &&
           ParseCount(strText.substr(nPlus + 1), &pSpec->m_nSilenceLengthMs);
}

bool ParseSeed(const std::string& strText, uint32_t* pdw)
{
    uint64_t n = 0;
    if (!ParseCount(strText, &n) || n > UINT32_MAX)
        return false;
    *pdw = uint32_t(n);
    return true;
}

bool ParsePowerLoss(const std::string& strText, CFaultSpec* pSpec)
{
    pSpec->m_bPowerLoss = ParseCount(strText, &pSpec->m_nPowerLossMs);
    return pSpec->m_bPowerLoss;
}

struct CFaultKey {
    const char* m_pszKey;
    const char* m_pszForm;  // what the value must look like, for the message
    bool (*m_pfnParse)(const std::string& strValue, CFaultSpec* pSpec);
};
const CFaultKey g_aFaultKeys[] = {
    {"corrupt", "a chance from 0 to 1", [](const std::string& str, CFaultSpec* p) { return ParseChance(str, &p->m_fCorrupt); }},
    {"drop", "a chance from 0 to 1", [](const std::string& str, CFaultSpec* p) { return ParseChance(str, &p->m_fDrop); }},
    {"silence", "START+LENGTH in milliseconds", ParseSilence},
    {"powerloss", "a time in milliseconds", ParsePowerLoss},
    {"seed", "a number from 0 to 4294967295", [](const std::string& str, CFaultSpec* p) { return ParseSeed(str, &p->m_dwSeed); }},
};

bool Fail(std::string* pstrError, const std::string& strWhy)
{
    if (pstrError != nullptr)
        *pstrError = "--faults: " + strWhy;
    return false;
}
}  // namespace

bool ParseFaultSpec(const std::string& strSpec, CFaultSpec* pSpec, std::string* pstrError)
{
    CFaultSpec spec;
    std::istringstream items(strSpec);
    std::string strItem;
    // An empty text yields no items and keeps the defaults; an empty item has no '=' and fails; a
    // repeated key overrides the earlier one.
    while (std::getline(items, strItem, ',')) {
        const size_t nEquals = strItem.find('=');
        if (nEquals == std::string::npos)
            return Fail(pstrError, "\"" + strItem + "\" is not KEY=VALUE");
        const std::string strKey = strItem.substr(0, nEquals);
        const CFaultKey* pKey = std::find_if(std::begin(g_aFaultKeys), std::end(g_aFaultKeys),
                                             [&](const CFaultKey& key) { return strKey == key.m_pszKey; });
        if (pKey == std::end(g_aFaultKeys))
            return Fail(pstrError, "unknown fault \"" + strKey + "\" (corrupt, drop, silence, powerloss, seed)");
        if (!pKey->m_pfnParse(strItem.substr(nEquals + 1), &spec))
            return Fail(pstrError, "\"" + strItem + "\": " + strKey + " takes " + pKey->m_pszForm);
    }
    *pSpec = spec;
    return true;
}

CFaultInjector::CFaultInjector(const CFaultSpec& faults) : m_faults(faults), m_random(faults.m_dwSeed, kFaultStream) {}

bool CFaultInjector::Happens(double fChance)
{
    // No draw for a fault that is off, so adding one kind leaves the other's draws alone.
    return fChance > 0.0 && m_random.Below(uint32_t(kChanceSteps)) < fChance * kChanceSteps;
}

bool CFaultInjector::PassByte(BYTE* pByte)
{
    // Drop is drawn before corrupt, and a dropped byte takes no corrupt draw, so the sequence of
    // draws per byte stays fixed for a seed.
    if (Happens(m_faults.m_fDrop))
        return false;
    if (Happens(m_faults.m_fCorrupt))
        *pByte = BYTE(*pByte ^ (1u << m_random.Below(8)));
    return true;
}

bool CFaultInjector::SilentAt(uint64_t nTimeNs) const
{
    const uint64_t nMs = nTimeNs / SIM_NS_PER_MS;
    // Written as a difference so that start plus length cannot overflow; start 2000 with length
    // 1500 is silent from 2000 to 3499 ms.
    return nMs >= m_faults.m_nSilenceStartMs && nMs - m_faults.m_nSilenceStartMs < m_faults.m_nSilenceLengthMs;
}
