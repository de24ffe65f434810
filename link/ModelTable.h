#pragma once
// What the unit's banners say about it: the model codes with their "found" messages and
// application banners, the programmer and ISP banners with the model and flag changes
// they carry, and the family and decoding lists that turn a reply into a model code.
// Banners are matched as substrings, case and blanks exact.
#include <cstdint>
#include <string>

constexpr int MODEL_COUNT = 13;   // codes 0..12
constexpr int MODEL_UNKNOWN = 13;

struct CModelEntry {
    const char* m_pszFound;                 // "Ziduruzer T2v found"
    const char* m_apszAppBanners[3];        // null-terminated when shorter
};
extern const CModelEntry g_aModels[MODEL_COUNT];

// A programmer or ISP banner, in the order the classification tries them.
struct CBannerFlags {
    const char* m_pszBanner;
    int m_nModel;
    uint16_t m_wSet;
    uint16_t m_wClear;
};
constexpr int PROGRAMMER_BANNER_COUNT = 16;
extern const CBannerFlags g_aProgrammerBanners[PROGRAMMER_BANNER_COUNT];
constexpr int ISP_BANNER_COUNT = 12;
extern const CBannerFlags g_aIspBanners[ISP_BANNER_COUNT];

// The family names (a reply that holds one names a family); ProbePort leaves out the
// entries not marked for it.
struct CFamilyName {
    const char* m_pszName;
    bool m_bProbe;
};
constexpr int FAMILY_NAME_COUNT = 23;
extern const CFamilyName g_aFamilyNames[FAMILY_NAME_COUNT];

// Model decoding, tried in order, the first substring found giving the code.
struct CModelDecoding {
    const char* m_pszText;
    int m_nModel;
    bool m_bProbe;
};
constexpr int MODEL_DECODING_COUNT = 24;
extern const CModelDecoding g_aModelDecoding[MODEL_DECODING_COUNT];
constexpr int MODEL_DECODED_BY_DEFAULT = 1;

bool Contains(const std::string& strText, const char* pszPart);
bool IsApplicationBanner(const std::string& strReply);
// The first banner of the list found in the reply, or null.
const CBannerFlags* FindBanner(const std::string& strReply, const CBannerFlags* pBanners, int nCount);
bool NamesFamily(const std::string& strReply, bool bProbeList);
int DecodeModel(const std::string& strReply, bool bProbeList);
