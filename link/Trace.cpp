/*
 * Writes a port's trace to one process-wide "debug.log" that every port shares behind a mutex.
 * Each Trace member returns at once when the port's m_bTrace is off, and all output funnels into
 * TraceBytes. TraceBytes escapes the bytes outside the lock, masking registered secrets and
 * non-printables, then appends them under the lock. The file is created by the first output, with
 * a header and a time line; if creation fails, tracing is skipped until RestartTraceLog clears
 * that state. CTraceSecret pushes a secret for its lifetime and pops the last one, so these
 * objects must nest.
 */
#include "link/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {
// Each match becomes this same mask whatever its length, so the log does not show how long a
// secret was.
const char kSecretMask[] = "********";

// The one log of the process, shared by every port; opened by the first output.
struct CTraceLog {
    std::mutex m_mutex;
    FILE* m_pFile = nullptr;
    // Stays set until RestartTraceLog, so a failed fopen is not retried on every output.
    bool m_bUnavailable = false;  // could not be created: the trace is skipped
};
CTraceLog g_traceLog;

// The C runtime's ctime form, in English whatever the process locale.
std::string CtimeText(const std::tm& t)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char sz[64];
    // %3d pads a one-digit day to width 3, as ctime does. The modulo keeps a stray weekday or
    // month index inside the tables. The trailing newline makes the result a complete log line.
    std::snprintf(sz, sizeof sz, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[unsigned(t.tm_wday) % 7],
                  kMonths[unsigned(t.tm_mon) % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                  1900 + t.tm_year);
    return sz;
}

std::string TimeLine(CClock& clock)
{
    return "Time:  " + CtimeText(clock.LocalTime());
}

// Caller holds the lock.
FILE* OpenLog(CClock& clock)
{
    // Later calls return the open file, or null after a failed creation, without calling fopen
    // again.
    if (g_traceLog.m_pFile != nullptr || g_traceLog.m_bUnavailable)
        return g_traceLog.m_pFile;
    // Mode "w" truncates any earlier log in the current working directory.
    FILE* pFile = std::fopen("debug.log", "w");
    if (pFile == nullptr) {
        g_traceLog.m_bUnavailable = true;
        return nullptr;
    }
    std::fprintf(pFile, "%s compiled:  %s  %s\n", "Installer", __DATE__, __TIME__);
    std::fputs(TimeLine(clock).c_str(), pFile);
    g_traceLog.m_pFile = pFile;
    return pFile;
}

// Returns the length of the first listed secret that starts at pData and fits in nLeft, or 0.
// Empty secrets are skipped because a zero length would stop Escaped from advancing. List order
// wins: with "12" listed before "1234", the text "1234" becomes the mask followed by "34".
size_t SecretAt(const char* pData, size_t nLeft, const std::vector<std::string>& astrSecrets)
{
    for (const std::string& strSecret : astrSecrets)
        if (!strSecret.empty() && strSecret.size() <= nLeft &&
            std::memcmp(pData, strSecret.data(), strSecret.size()) == 0)
            return strSecret.size();
    return 0;
}

std::string Escaped(const char* pData, size_t nLength, bool bNewline, const std::vector<std::string>& astrSecrets)
{
    std::string strOut;
    strOut.reserve(nLength);
    for (size_t i = 0; i < nLength;) {
        // Secrets are tested before the byte check, so a secret containing non-printable bytes is
        // still masked whole.
        if (size_t nSecret = SecretAt(pData + i, nLength - i, astrSecrets)) {
            strOut += kSecretMask;
            i += nSecret;
            continue;
        }
        unsigned char byte = static_cast<unsigned char>(pData[i++]);
        // A newline passes through only when bNewline is set; any other byte outside 0x20..0x7E,
        // such as 0x0D, is written as "<0d>".
        if ((byte == '\n' && bNewline) || (byte >= 0x20 && byte <= 0x7E)) {
            strOut += char(byte);
        } else {
            char sz[8];
            std::snprintf(sz, sizeof sz, "<%2.2x>", byte);
            strOut += sz;
        }
    }
    return strOut;
}

std::string Formatted(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Formatted(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    va_list again;
    // The first vsnprintf consumes args, so the copy is needed for the second pass.
    va_copy(again, args);
    int nLength = std::vsnprintf(nullptr, 0, pszFormat, args);
    va_end(args);
    // A negative length, meaning a format error, gives a one-byte buffer and an empty result. The
    // +1 holds the terminator, which pop_back then removes.
    std::string str(size_t(nLength > 0 ? nLength : 0) + 1, '\0');
    std::vsnprintf(str.data(), str.size(), pszFormat, again);
    va_end(again);
    str.pop_back();
    return str;
}

// Returns the text after the first "::": "CSerialPort::Open" gives "Open", "A::B::C" gives "B::C",
// and a name without "::" is returned whole.
const char* AfterClassName(const char* pszQualifiedName)
{
    const char* pszName = std::strstr(pszQualifiedName, "::");
    return pszName != nullptr ? pszName + 2 : pszQualifiedName;
}
}  // namespace

CTraceSecret::CTraceSecret(CSerialPort& port, const std::string& strSecret) : m_port(port)
{
    m_port.m_astrTraceSecrets.push_back(strSecret);
}

CTraceSecret::~CTraceSecret()
{
    // Removes the most recent secret, not necessarily this object's own, which is why lifetimes
    // must nest.
    m_port.m_astrTraceSecrets.pop_back();
}

void RestartTraceLog()
{
    std::lock_guard<std::mutex> lock(g_traceLog.m_mutex);
    if (g_traceLog.m_pFile != nullptr)
        std::fclose(g_traceLog.m_pFile);
    g_traceLog.m_pFile = nullptr;
    // Clearing the flag lets the next output try creating the file again.
    g_traceLog.m_bUnavailable = false;
}

void CSerialPort::TraceBytes(const char* pData, UINT nLength, int bNewline)
{
    if (!m_bTrace)
        return;
    // Null data is traced as empty. Escaping happens before the lock, so the time the lock is held
    // covers only the file write.
    std::string strOut = Escaped(pData, pData != nullptr ? nLength : 0, bNewline != 0, m_astrTraceSecrets);
    std::lock_guard<std::mutex> lock(g_traceLog.m_mutex);
    // OpenLog requires the lock. The clock is read only when the file is being created.
    if (FILE* pFile = OpenLog(*m_pPlatform->m_pClock)) {
        std::fwrite(strOut.data(), 1, strOut.size(), pFile);
        // Flushing after each write keeps the file complete up to the last call.
        std::fflush(pFile);
    }
}

void CSerialPort::TraceText(const char* pszText, int bNewline)
{
    if (!m_bTrace || pszText == nullptr)
        return;
    TraceBytes(pszText, UINT(std::strlen(pszText)), bNewline);
}

void CSerialPort::TraceString(const std::string& strText, int bNewline)
{
    if (!m_bTrace)
        return;
    TraceBytes(strText.data(), UINT(strText.size()), bNewline);
}

void CSerialPort::TracePrintf(const char* pszFormat, ...)
{
    if (!m_bTrace)
        return;
    char szBuffer[4096];
    va_list args;
    va_start(args, pszFormat);
    // Output longer than 4095 characters is truncated. Because TraceText is called with bNewline
    // 0, newlines in the formatted text appear as "<0a>".
    std::vsnprintf(szBuffer, sizeof szBuffer, pszFormat, args);
    va_end(args);
    TraceText(szBuffer, 0);
}

void CSerialPort::TraceTime()
{
    if (!m_bTrace)
        return;
    char szBuffer[255];
    std::snprintf(szBuffer, sizeof szBuffer, "%s", TimeLine(*m_pPlatform->m_pClock).c_str());
    // TimeLine already ends in a newline, and bNewline 1 keeps it literal.
    TraceText(szBuffer, 1);
}

void CSerialPort::TraceEnter(const char* pszQualifiedName)
{
    if (!m_bTrace)
        return;
    TraceString(Formatted("FunctionEnter:  %s\n", AfterClassName(pszQualifiedName)), 1);
}

void CSerialPort::TraceExit(const char* pszQualifiedName)
{
    if (!m_bTrace)
        return;
    TraceString(Formatted("FunctionExit:  %s\n", AfterClassName(pszQualifiedName)), 1);
}

void CSerialPort::TraceLevel(int nLevel, const char* pszMessage, int nLine)
{
    if (!m_bTrace)
        return;
    // Any level of 0 or less is Info, 1 is Warning, and anything higher, such as 5, is Error.
    // nLine 0 omits the line number.
    const char* pszLevel = nLevel <= 0 ? "Info" : nLevel == 1 ? "Warning" : "Error";
    if (nLine != 0)
        TraceString(Formatted("%s at line %i:  %s\n", pszLevel, nLine, pszMessage), 1);
    else
        TraceString(Formatted("%s:  %s\n", pszLevel, pszMessage), 1);
}
