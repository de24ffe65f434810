#pragma once
// The unit access codes. They are settings (environment, with the unit's factory values as
// defaults) read in this one place, and never written to the trace in the clear.
#include <string>

struct CSettings {
    std::string m_strLoaderAccessCode = "F85352.9";  // application -> ISP loader
    std::string m_strDebugAccessCode = "S3478.9";    // application -> debug interpreter
    std::string m_strDebugLoaderCode = "hxfh86";     // debug interpreter -> ISP loader

    // VIVORA_LOADER_ACCESS_CODE, VIVORA_DEBUG_ACCESS_CODE, VIVORA_DEBUG_LOADER_CODE
    static CSettings FromEnvironment();
};
