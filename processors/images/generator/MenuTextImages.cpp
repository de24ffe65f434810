// Menu text tables (XFlash block 1): the zero-terminated texts of the unit's on-screen
// menus, then a few words of table data. Set B (model code 12) was built from the same
// texts at another time, so the two differ in the time-of-build text alone.
#include <cstdio>
#include <iterator>
#include <string>

#include "processors/images/generator/ImageParts.h"

namespace {
const char* const MENU_LEADING_TEXTS[] = {"Disabled", "Enabled", "Bypassed", "RS-232"};
const char* const MENU_WORDS[] = {
    "Input", "Output", "Zone", "Speaker", "Front", "Center", "Surround", "Rear", "Subwoofer",
    "Level", "Delay", "Distance", "Crossover", "Bass", "Treble", "Volume", "Balance", "Mute",
    "Tuner", "HDMI", "Component", "Composite", "S-Video", "Optical", "Coaxial", "Analog",
    "Digital", "Video", "Audio", "Mode", "Stereo", "Mono", "Dolby", "DTS", "PCM", "Auto",
    "Manual", "Small", "Large", "None", "On", "Off", "Setup", "Menu", "Display", "Brightness",
    "Contrast", "Resolution", "Aspect", "Trigger", "Remote", "Lip Sync", "Dynamic Range",
    "Night", "Loudness", "Tone", "Preset", "Name", "Source", "Record", "Main", "Room", "EQ",
    "Reset", "Factory", "Defaults", "Baud Rate", "Power", "Standby", "Timer", "Sleep",
    "Language", "Status", "Version", "Upmix", "Width", "Dimension", "Panorama", "Limit",
    "Gain", "Trim"};
const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr size_t MENU_TRAILER_WORDS = 4;

// In the compiler's __DATE__ " " __TIME__ form; set B a few minutes after set A.
std::string BuildTimeText(CSeededRandom& random, bool bSetB)
{
    const char* pszMonth = MONTHS[random.Below(12)];
    const uint32_t nDay = random.Between(1, 28), nYear = random.Between(2009, 2012);
    const uint32_t nHour = random.Below(24), nMinute = random.Below(50), nSecond = random.Below(60);
    const uint32_t nLater = random.Between(1, 9);
    char szText[32];
    std::snprintf(szText, sizeof szText, "%s %2u %u %02u:%02u:%02u", pszMonth, nDay, nYear, nHour,
                  nMinute + (bSetB ? nLater : 0), nSecond);
    return szText;
}

std::string MenuText(CSeededRandom& random)
{
    std::string str = MENU_WORDS[random.Below(std::size(MENU_WORDS))];
    for (uint32_t nWords = random.Below(3); nWords > 0; --nWords)
        str = str + " " + MENU_WORDS[random.Below(std::size(MENU_WORDS))];
    if (random.Below(4) == 0)
        str += " " + std::to_string(random.Between(1, 8));
    return str;
}
}  // namespace

std::vector<uint8_t> MakeMenuText(EImage eImage, const CReleaseParams& params)
{
    // Both sets draw from set A's stream: they are one table built twice.
    CSeededRandom random(params.m_dwSeed, IMG_MENU_TEXT_A);
    CImageBuilder image(g_aImageInfo[eImage].m_dwLength, 0x00);
    const size_t nTextEnd = image.Length() - 2 * MENU_TRAILER_WORDS;
    for (const char* psz : MENU_LEADING_TEXTS)
        image.PutText(psz);
    image.PutText(BuildTimeText(random, eImage == IMG_MENU_TEXT_B));
    for (std::string str = MenuText(random); image.Position() + str.size() < nTextEnd;
         str = MenuText(random))
        image.PutText(str);
    image.Seek(nTextEnd);
    for (size_t i = 0; i < MENU_TRAILER_WORDS; ++i)
        image.Put16(uint16_t(random.Next() | 0x8080));  // no byte of it reads as text
    return image.Take();
}
