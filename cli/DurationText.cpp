/*
 * Formats milliseconds as H:MM:SS and drops the leftover milliseconds: 3723999 ms gives 3723 s,
 * printed "1:02:03".
 */
#include "cli/DurationText.h"

#include <cstdio>

std::string DurationText(uint64_t nMs)
{
    const uint64_t nSeconds = nMs / 1000;
    char szText[32];
    std::snprintf(szText, sizeof szText, "%llu:%02u:%02u", static_cast<unsigned long long>(nSeconds / 3600),
                  unsigned(nSeconds / 60 % 60), unsigned(nSeconds % 60));
    return szText;
}
