/*
 * Builds settings from the defaults and overrides each access code only when its environment
 * variable is set.
 */
#include "platform/Settings.h"

#include <cstdlib>

namespace {
void ReadSetting(const char* pszName, std::string& value)
{
    const char* pszValue = std::getenv(pszName);
    // An empty value keeps the default rather than clearing the code.
    if (pszValue != nullptr && *pszValue != '\0')
        value = pszValue;
}
}  // namespace

CSettings CSettings::FromEnvironment()
{
    CSettings settings;
    ReadSetting("VIVORA_LOADER_ACCESS_CODE", settings.m_strLoaderAccessCode);
    ReadSetting("VIVORA_DEBUG_ACCESS_CODE", settings.m_strDebugAccessCode);
    ReadSetting("VIVORA_DEBUG_LOADER_CODE", settings.m_strDebugLoaderCode);
    return settings;
}
