#pragma once
// The chip signatures the motherboard loaders may answer "s" with, by loader version.
#include <string>

struct CSignatureRule {
    int m_nLowestVersion;            // this row serves versions from here up to the next row
    const char* m_apszAccepted[4];   // byte runs, any one of which in the signature accepts it
};
constexpr int SIGNATURE_RULE_COUNT = 2;
extern const CSignatureRule g_aSignatureRules[SIGNATURE_RULE_COUNT];

extern const char MB_SIGNATURE_REFUSED_TEXT[];  // "Invalid motherboard CPU signature"

// True when the signature, read as a zero-terminated text, holds a run its loader accepts.
bool SignatureAccepted(const std::string& strSignature, int nLoaderVersion);
