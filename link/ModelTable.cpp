// The model table and the banner lists; AssumeModel and ReportModelFound.
#include "link/ModelTable.h"

#include <cstring>

#include "link/HardwareFlags.h"
#include "link/SerialPort.h"

// Indexed by model code; codes 8 and 12 have no application banners, so IsApplicationBanner never
// matches them, and they share their found text with 7 and 11.
const CModelEntry g_aModels[MODEL_COUNT] = {
    {"VOV 2 found", {"VOV 2 V"}},
    {"VOV 20 found", {"VOV 20 V", "VOV 20-HD v"}},
    {"VOV 30 found", {"VOV 30 V", "VOV 30-HD v"}},
    {"VOV 40 found", {"VOV 40 v"}},
    {"VOV 40/RUR found", {"VOV 40/RUR v"}},
    {"VOV 50 found", {"VOV 50 v"}},
    {"VOV 50/RUR found", {"VOV 50/RUR v"}},
    {"VOV 50v found", {"VOV 50v v", "VOV 50v 3D v"}},
    {"VOV 50v found", {}},
    {"Ziduruzer T1 found", {"Ziduruzer T1 v", "Ziduruzer T1HD v", "Ziduruzer T1v2 v"}},
    {"Ziduruzer T2 found", {"Ziduruzer T2 v"}},
    {"Ziduruzer T2v found", {"Ziduruzer T2v v", "Ziduruzer T2v 3D v"}},
    {"Ziduruzer T2v found", {}},
};

// m_wSet and m_wClear are the hardware flag changes the banner brings, e.g. "VOV 40 EEPROM Prog"
// gives model 3, sets HWF_VOV40 and clears HWF_HD; the three T1 banners all give model 9 and
// differ only in flags.
const CBannerFlags g_aProgrammerBanners[PROGRAMMER_BANNER_COUNT] = {
    {"VOV 20 EEPROM Prog", 1, 0, 0},
    {"VOV 30 EEPROM Prog", 2, 0, 0},
    {"VOV 20-HD EEPROM Prog", 1, HWF_HD, 0},
    {"VOV 30-HD EEPROM Prog", 2, HWF_HD, 0},
    {"VOV 40 EEPROM Prog", 3, HWF_VOV40, HWF_HD},
    {"VOV 40/RUR EEPROM Prog", 4, HWF_VOV40, HWF_HD},
    {"VOV 50 EEPROM Prog", 5, 0, HWF_HD},
    {"VOV 50/RUR EEPROM Prog", 6, 0, HWF_HD},
    {"VOV 50v EEPROM Prog", 7, 0, 0},
    {"VOV 50v FLASH Prog", 8, 0, 0},
    {"Ziduruzer T1HD EEPROM Prog", 9, HWF_HD, 0},
    {"Ziduruzer T1v2 EEPROM Prog", 9, HWF_VOV40, 0},
    {"Ziduruzer T2 EEPROM Prog", 10, 0, HWF_HD},
    {"Ziduruzer T2v EEPROM Prog", 11, 0, 0},
    {"Ziduruzer T2v FLASH Prog", 12, 0, 0},
    {"Ziduruzer T1 EEPROM Prog", 9, 0, 0},
};

// No ISP banner sets a flag; some clear HWF_HD.
const CBannerFlags g_aIspBanners[ISP_BANNER_COUNT] = {
    {"ZIDURUZER T1 ISP", 9, 0, 0},
    {"ZIDURUZER T2 ISP", 10, 0, HWF_HD},
    {"ZIDURUZER T2v2 ISP", 11, 0, 0},
    {"ZIDURUZER T2v3 ISP", 12, 0, 0},
    {"VOV 20 ISP", 1, 0, 0},
    {"VOV 30 ISP", 2, 0, 0},
    {"VOV 40 ISP", 3, 0, HWF_HD},
    {"VOV 40rur ISP", 4, 0, HWF_HD},
    {"VOV 50 ISP", 5, 0, HWF_HD},
    {"VOV 50rur ISP", 6, 0, 0},
    {"VOV 50v2 ISP", 7, 0, 0},
    {"VOV 50v3 ISP", 8, 0, 0},
};

// Entries marked false, the upper-case "ZIDURUZER T2" and "ZIDURUZER T1", are left out when
// NamesFamily is asked for the probe list.
const CFamilyName g_aFamilyNames[FAMILY_NAME_COUNT] = {
    {"VOV 2 ", true},           {"VOV 20 ", true},        {"VOV 20-HD ", true},
    {"VOV 30-HD ", true},       {"VOV 40 ", true},        {"VOV 40/RUR ", true},
    {"VOV 40rur ISP", true},    {"VOV 50rur ISP", true},  {"VOV 50 ", true},
    {"VOV 50/RUR ", true},      {"VOV 50v ", true},       {"VOV 50v2 ISP", true},
    {"VOV 50v3 ISP", true},     {"ZIDURUZER T2v3 ISP", true}, {"Ziduruzer T1HD ", true},
    {"Ziduruzer T1v2 ", true},  {"Ziduruzer T2 ", true},  {"ZIDURUZER T2", false},
    {"Ziduruzer T2v ", true},   {"ZIDURUZER T2v2 ISP", true}, {"VOV 30 ", true},
    {"Ziduruzer T1", true},     {"ZIDURUZER T1", false},
};

// Order matters, since the first substring found wins: "VOV 50v FLASH Prog" holds both "VOV 50v F"
// and "VOV 50v " and decodes to 8 because that row comes first; likewise "Ziduruzer T2v F" before
// "Ziduruzer T2v ".
const CModelDecoding g_aModelDecoding[MODEL_DECODING_COUNT] = {
    {"Ziduruzer T1 ", 9, true},
    {"ZIDURUZER T1", 9, false},
    {"VOV 2 ", 0, true},
    {"VOV 30 ", 2, true},
    {"VOV 20-HD ", 1, true},
    {"VOV 30-HD ", 2, true},
    {"VOV 40 ", 3, true},
    {"VOV 40/RUR ", 4, true},
    {"VOV 40rur ISP", 4, true},
    {"VOV 50 ", 5, true},
    {"VOV 50/RUR ", 6, true},
    {"VOV 50rur ISP", 6, true},
    {"VOV 50v F", 8, true},
    {"VOV 50v3 ISP", 8, true},
    {"VOV 50v ", 7, true},
    {"VOV 50v2 ISP", 7, true},
    {"Ziduruzer T1HD ", 9, true},
    {"Ziduruzer T1v2 ", 9, true},
    {"Ziduruzer T2 ", 10, true},
    {"ZIDURUZER T2 ", 10, false},
    {"Ziduruzer T2v F", 12, true},
    {"ZIDURUZER T2v3 ISP", 12, true},
    {"Ziduruzer T2v ", 11, true},
    {"ZIDURUZER T2v2 ISP", 11, true},
};

bool Contains(const std::string& strText, const char* pszPart)
{
    return strText.find(pszPart) != std::string::npos;
}

bool IsApplicationBanner(const std::string& strReply)
{
    // Null entries are the padding of banner lists shorter than three and are skipped.
    for (const CModelEntry& model : g_aModels)
        for (const char* pszBanner : model.m_apszAppBanners)
            if (pszBanner != nullptr && Contains(strReply, pszBanner))
                return true;
    return false;
}

const CBannerFlags* FindBanner(const std::string& strReply, const CBannerFlags* pBanners, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        if (Contains(strReply, pBanners[i].m_pszBanner))
            return &pBanners[i];
    return nullptr;
}

// With bProbeList true only entries marked m_bProbe count; with false every entry does.
bool NamesFamily(const std::string& strReply, bool bProbeList)
{
    for (const CFamilyName& family : g_aFamilyNames)
        if ((family.m_bProbe || !bProbeList) && Contains(strReply, family.m_pszName))
            return true;
    return false;
}

int DecodeModel(const std::string& strReply, bool bProbeList)
{
    for (const CModelDecoding& decoding : g_aModelDecoding)
        if ((decoding.m_bProbe || !bProbeList) && Contains(strReply, decoding.m_pszText))
            return decoding.m_nModel;
    // A reply matching no row, e.g. "VOV 20 V", decodes to 1, the code whose found text is "VOV 20
    // found".
    return MODEL_DECODED_BY_DEFAULT;
}

// E.g. with model 9 and the application answering, AssumeModel(3) leaves 9; in the loader state it
// sets 3.
void CSerialPort::AssumeModel(int nModel)
{
    // Once known, the model changes only while the loader answers or nothing is known.
    if (m_nPortState == PORT_STATE_LOADER || m_nPortState == PORT_STATE_UNKNOWN || m_nModel == MODEL_UNKNOWN)
        m_nModel = nModel;
}

int CSerialPort::ReportModelFound(std::string* status)
{
    // Model 13 (unknown) or any code outside 0..12 leaves status as it was; the result is 1 either
    // way.
    if (m_nModel >= 0 && m_nModel < MODEL_COUNT)
        *status = g_aModels[m_nModel].m_pszFound;
    return 1;
}
