// The detection step of a run: the application's version, then the unit in its debug
// interpreter and the DSP module probed through core 0.
#include <cstdio>
#include <string>

#include "installation/TargetProduct.h"
#include "link/AskAndWait.h"
#include "processors/DspModule.h"

const CBootLoaderCondition g_aBootLoaderConditions[BOOT_LOADER_CONDITION_COUNT] = {
    {EVersionTest::Never, 0},       // 0 VOV 2
    {EVersionTest::Never, 0},       // 1 VOV 20
    {EVersionTest::Above, 1.101},   // 2 VOV 30
    {EVersionTest::Above, 1.011},   // 3 VOV 40
    {EVersionTest::Always, 0},      // 4 VOV 40/RUR
    {EVersionTest::Above, 1.101},   // 5 VOV 50
    {EVersionTest::Always, 0},      // 6 VOV 50/RUR
    {EVersionTest::AtLeast, 2.0},   // 7 VOV 50v
    {EVersionTest::AtLeast, 2.0},   // 8 VOV 50v (FLASH Prog)
    {EVersionTest::Above, 1.101},   // 9 Ziduruzer T1
    {EVersionTest::Above, 1.101},   // 10 Ziduruzer T2
    {EVersionTest::AtLeast, 2.0},   // 11 Ziduruzer T2v
    {EVersionTest::AtLeast, 2.0},   // 12 Ziduruzer T2v (FLASH Prog)
    {EVersionTest::Never, 0},       // 13 model not identified
};

namespace {
constexpr UINT kVersionTimeoutMs = 1000;
constexpr int kVersionReplySize = 64;
constexpr int kAskRetries = 3;
constexpr int kDebugSettleDelayMs = 1000;
constexpr int kDetectionFailed = 4;

// The unit still runs the application: the video board's boot loader first where the
// model needs it, then a visit to the ISP loader. False when the boot loader is not reached.
bool VisitLoaders(CSerialPort& port, std::string* status, const std::string& strReply)
{
    if (!AppVisitsLoadersFirst(port.m_fAppVersion))
        return true;
    if (DetectionNeedsBootLoader(port.m_nModel, port.m_fAppVersion) && !port.ConnectOKIBootLoader(status, 1, 1))
        return false;
    if (port.ConnectLoader(status))
        port.ExitLoader(status, 0);
    *status = "Found Vivora " + strReply;
    return true;
}
}  // namespace

bool ReadAppVersion(const std::string& strReply, float* pfVersion)
{
    size_t nFirst = strReply.find('v');
    size_t nSecond = nFirst == std::string::npos ? nFirst : strReply.find('v', nFirst + 1);
    if (nSecond == std::string::npos)
        return false;
    return std::sscanf(strReply.c_str() + nSecond + 1, "%f", pfVersion) == 1;
}

bool AppAnswersPowerQuery(float fAppVersion)
{
    return double(fAppVersion) > 1.331;
}

bool AppVisitsLoadersFirst(float fAppVersion)
{
    return double(fAppVersion) >= 0.99;
}

bool DetectionNeedsBootLoader(int nModel, float fAppVersion)
{
    if (nModel < 0 || nModel >= BOOT_LOADER_CONDITION_COUNT)
        return false;
    const CBootLoaderCondition& condition = g_aBootLoaderConditions[nModel];
    switch (condition.m_eTest) {
    case EVersionTest::Always:
        return true;
    case EVersionTest::Above:
        return double(fAppVersion) > condition.m_dVersion;
    case EVersionTest::AtLeast:
        return double(fAppVersion) >= condition.m_dVersion;
    default:
        return false;
    }
}

int CSerialPort::DetectDSPModule(std::string* status)
{
    std::string strReply = AskUnit(*this, "?\n", kVersionTimeoutMs, kVersionReplySize, 0, kAskRetries);
    if (strReply.find(g_szTargetProductName) != std::string::npos) {
        ReadAppVersion(strReply, &m_fAppVersion);
        if (!VisitLoaders(*this, status, strReply))
            return kDetectionFailed;
    } else {
        ExitDebugMode(status);
    }
    if (!PowerUpUnit(AppAnswersPowerQuery(m_fAppVersion)))
        return kDetectionFailed;
    if (!EnterDebugMode(status)) {
        ClosePort();
        return kDetectionFailed;
    }
    Delay(kDebugSettleDelayMs);
    ProbeDSPModule(status, 0);
    std::string strScratch;
    ExitDebugMode(&strScratch);
    return m_nDSPModuleKind;
}
