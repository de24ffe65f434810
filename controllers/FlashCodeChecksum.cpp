// The running code's own flash code checksum ("CS"), compared with the image's: the quick
// way to tell whether the microcontroller holds this release.
#include <cstdio>
#include <cstring>

#include "controllers/MotherboardCode.h"
#include "link/AskAndWait.h"
#include "link/TraceScope.h"

namespace {
const char kUnreadableText[] = "Error: Cannot read Flash Code Checksum";
const char kWrongText[] = "Error: Flash Code Checksum not correct";
const char kVerifiedText[] = "Flash Code Checksum verified";
constexpr UINT kChecksumTimeoutMs = 3000;
constexpr int kReplySize = 64;
constexpr int kRetries = 3;
const char kChecksumLabel[] = "Checksum:";

// False when the reply holds no "Checksum:" followed by a number.
bool ReadReportedChecksum(const char* pszReply, uint16_t* pwChecksum)
{
    const char* pszLabel = std::strstr(pszReply, kChecksumLabel);
    char szWord[10] = {};
    unsigned short wValue = 0;
    if (pszLabel == nullptr || std::sscanf(pszLabel, "%9s%hx", szWord, &wValue) != 2)
        return false;
    *pwChecksum = wValue;
    return true;
}
}  // namespace

int CSerialPort::VerifyFlashCodeChecksum(std::string* status, int bEELoader)
{
    CTraceScope scope(*this, "CSerialPort::VerifyFlashCodeChecksum");
    if (m_nLoaderVersion == 0 && (!ConnectLoader(status) || !ExitLoader(status, bEELoader)))
        return 0;
    const CCatalogueImage image = PickMotherboardImage(*this, bEELoader);
    const std::string strReply = AskUnit(*this, "CS\n", kChecksumTimeoutMs, kReplySize, 0, kRetries);
    uint16_t wReported = 0;
    if (!ReadReportedChecksum(strReply.c_str(), &wReported)) {
        *status = kUnreadableText;
        ClosePort();
        return 0;
    }
    if (wReported != FlashCodeChecksum(image, m_nCodeWords, m_nModel)) {
        *status = kWrongText;
        ClosePort();
        return 0;
    }
    *status = kVerifiedText;
    return 1;
}
