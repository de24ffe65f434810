#pragma once
#include <cstdint>
#include <string>

// The DSP module behind the unit's controller: what WriteDSPCommand returns besides a
// reply's value, the module kinds, and the identification replies that decide the kind.

// WriteDSPCommand results that are no reply value.
constexpr int DSP_ECHO_MATCHED = -1;
constexpr int DSP_NO_REPLY = -2;
// A reply that does not start with a hexadecimal number: negative, so it can equal no
// DSP word, no expected echo and no identification.
constexpr int DSP_REPLY_NOT_HEX = -3;

// The hexadecimal number at the start of a reply (after blanks); false when there is none.
bool LeadingHexNumber(const std::string& strReply, uint32_t* pdwValue);

// m_nDSPModuleKind
constexpr int DSP_KIND_UNSUPPORTED_56366 = 0;
constexpr int DSP_KIND_NONE = 1;
constexpr int DSP_KIND_56367 = 2;
constexpr int DSP_KIND_56720 = 3;  // two cores
constexpr int DSP_KIND_UNKNOWN = 4;

extern const char* const DSP_NOT_APPLICABLE_TEXT;  // "Error: This update does not apply to your hardware"

// One identification reply and the kind it gives; a module that is asked for its second
// word is that kind only when the word matches, otherwise DSP_KIND_UNKNOWN.
struct CDspIdentification {
    int m_nId;
    int m_nSecondWord;  // DSP_SECOND_WORD_NOT_ASKED when not asked
    int m_nKind;
    const char* m_pszFound;  // the status text left for the kind; null leaves it
};
constexpr int DSP_SECOND_WORD_NOT_ASKED = -1;
constexpr int DSP_IDENTIFICATION_COUNT = 5;
extern const CDspIdentification g_aDspIdentifications[DSP_IDENTIFICATION_COUNT];

// Whether DSP module detection hands the unit over to the OKI boot loader first, by model
// code (0..13) and application version. The version is a float compared with double
// constants, so a float 1.011 counts as above 1.011.
enum class EVersionTest { Never, Always, Above, AtLeast };
struct CBootLoaderCondition {
    EVersionTest m_eTest;
    double m_dVersion;
};
constexpr int BOOT_LOADER_CONDITION_COUNT = 14;
extern const CBootLoaderCondition g_aBootLoaderConditions[BOOT_LOADER_CONDITION_COUNT];
bool DetectionNeedsBootLoader(int nModel, float fAppVersion);
// Applications above 1.331 answer the power state in their debug interpreter ("dP?\n").
bool AppAnswersPowerQuery(float fAppVersion);
// Applications below 0.99 are left where they run before the probe.
bool AppVisitsLoadersFirst(float fAppVersion);
// The number after the second "v" of a version reply ("Ziduruzer T2v v3.09"); false,
// with *pfVersion left as it was, when there is none.
bool ReadAppVersion(const std::string& strReply, float* pfVersion);
