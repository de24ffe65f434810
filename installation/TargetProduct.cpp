/*
 * Holds the product name, release and accepted model codes of this build, and builds the product
 * texts from them. ProductText takes the row for eText and joins its first part, the name and its
 * second part, adding the release only for rows that ask for it; PT_INSTALLER_VERSION gives the
 * name, then " Installer Version ", then the release.
 */
#include "installation/TargetProduct.h"

#include <algorithm>
#include <iterator>

const char g_szTargetProductName[] = "Ziduruzer T2v";
const char g_szTargetRelease[] = "3.09";

namespace {
const int g_anAcceptedModels[] = {11, 12};

// Each text is the product name between these two parts; the release follows when asked.
struct CProductTextParts {
    const char* m_pszBefore;
    const char* m_pszAfter;
    bool m_bWithRelease;
};

// In the order of EProductText.
const CProductTextParts g_aProductTexts[PT_COUNT] = {
    {"Searching for ", "...", false},
    {"***Warning No ", " found", false},
    {"", " code requires update", false},
    {"", " code update complete.", false},
    {"Cannot connect to ", " OKI FLASH not programmed", false},
    {"Cannot connect to ", " DSP not programmed", false},
    {"Cannot connect to ", " FPGA configurator not programmed", false},
    {"Cannot connect to ", " CPLD configurator not programmed", false},
    {"Cannot connect to ", " video processor FLASH not programmed", false},
    {"Cannot connect to ", " video processor FLASH not verified", false},
    {"", " Installer Version ", true},
};
}  // namespace

bool IsAcceptedModel(int nModel)
{
    // A model is accepted only when its code is in the list above.
    return std::find(std::begin(g_anAcceptedModels), std::end(g_anAcceptedModels), nModel) !=
           std::end(g_anAcceptedModels);
}

std::string ProductText(EProductText eText)
{
    // eText must be below PT_COUNT; the table has one row per kind in enum order, so the two must
    // change together.
    const CProductTextParts& parts = g_aProductTexts[eText];
    std::string strText = std::string(parts.m_pszBefore) + g_szTargetProductName + parts.m_pszAfter;
    if (parts.m_bWithRelease)
        strText += g_szTargetRelease;
    return strText;
}
