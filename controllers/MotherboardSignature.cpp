// Whether the chip behind the ISP loader is one the images are made for.
#include "controllers/MotherboardSignature.h"

#include "link/ModelTable.h"
#include "link/SerialPort.h"

const char MB_SIGNATURE_REFUSED_TEXT[] = "Invalid motherboard CPU signature";

// Signatures come last byte first; the 3.xx loaders run on an ATmega2561 only.
const CSignatureRule g_aSignatureRules[SIGNATURE_RULE_COUNT] = {
    {300, {"\x02\x98\x1E"}},
    {0, {"\x01\x01\x1E", "\x01\x97\x1E", "\xFF\xFF\xFF", "\x02\x01"}},
};

bool SignatureAccepted(const std::string& strSignature, int nLoaderVersion)
{
    const std::string strText = strSignature.substr(0, strSignature.find('\0'));
    for (const CSignatureRule& rule : g_aSignatureRules) {
        if (nLoaderVersion < rule.m_nLowestVersion)
            continue;
        for (const char* pszRun : rule.m_apszAccepted)
            if (pszRun != nullptr && Contains(strText, pszRun))
                return true;
        return false;
    }
    return false;
}

int CSerialPort::CheckMotherboardSignature()
{
    BYTE abSignature[3] = {};
    if (!LoaderReadSignature(abSignature))
        return 0;
    return SignatureAccepted(std::string(reinterpret_cast<const char*>(abSignature), sizeof abSignature), m_nLoaderVersion)
               ? 1
               : 0;
}
