/*
 * Implements the serial device interface on a POSIX terminal. Open claims the device exclusively
 * and puts it in raw mode. Line settings convert to and from termios through the baud table and
 * the frame and flow helpers, starting from the current attributes. Time-outs are only stored;
 * each Read or Write builds a CDeadline and runs a non-blocking loop that polls until every byte
 * moves or the deadline passes.
 */
#include "platform/TermiosSerialDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <iterator>

// Each entry pairs a baud rate in bits per second with its termios code. Lookups go both ways by
// linear search, and a rate not listed here can be neither set nor read back.
const CTermiosSpeed g_aTermiosSpeeds[] = {
    {0, B0},             {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},         {1200, B1200},
    {1800, B1800},       {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},
    {38400, B38400},     {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},
    {500000, B500000},   {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000},
    {4000000, B4000000},
};
const int g_nTermiosSpeedCount = int(std::size(g_aTermiosSpeeds));

namespace {
const tcflag_t kByteSizeFlags[] = {CS5, CS6, CS7, CS8};  // byte sizes 5..8
constexpr BYTE ONESTOPBIT = 0;
constexpr BYTE TWOSTOPBITS = 2;
constexpr BYTE ODDPARITY = 1;
constexpr BYTE EVENPARITY = 2;

// Repeats the call while it fails with EINTR and returns the last result, so a signal arriving
// mid-call does not count as a device error.
template <typename FCall>
auto RetryOnInterrupt(FCall call)
{
    auto result = call();
    while (result == -1 && errno == EINTR)
        result = call();
    return result;
}

const CTermiosSpeed* SpeedOfBaud(DWORD dwBaud)
{
    auto pEnd = g_aTermiosSpeeds + g_nTermiosSpeedCount;
    auto pFound = std::find_if(g_aTermiosSpeeds, pEnd, [&](const CTermiosSpeed& s) { return s.m_dwBaud == dwBaud; });
    return pFound == pEnd ? nullptr : pFound;
}

const CTermiosSpeed* SpeedOfCode(speed_t nCode)
{
    auto pEnd = g_aTermiosSpeeds + g_nTermiosSpeedCount;
    auto pFound = std::find_if(g_aTermiosSpeeds, pEnd, [&](const CTermiosSpeed& s) { return s.m_nCode == nCode; });
    return pFound == pEnd ? nullptr : pFound;
}

// Raw bytes, no echo, no signals, no translation. VMIN 1 makes an empty non-blocking read
// fail with EAGAIN, so that a read of 0 bytes can only mean the line hung up.
void MakeRaw(termios& tio)
{
    tio.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    tio.c_oflag &= ~tcflag_t(OPOST);
    tio.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CLOCAL stops the modem lines from gating the device, and CREAD turns the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
}

bool ApplyFrameFormat(const CLineSettings& settings, termios& tio)
{
    // The value 1 for one and a half stop bits has no termios setting and is refused. Byte sizes
    // outside 5..8 and parity above 2 are refused too.
    bool bKnown = settings.m_nByteSize >= 5 && settings.m_nByteSize <= 8 && settings.m_nParity <= EVENPARITY &&
                  (settings.m_nStopBits == ONESTOPBIT || settings.m_nStopBits == TWOSTOPBITS);
    if (!bKnown)
        return false;
    // Cleared first so no bit of the previous format survives. For example, size 8, parity 0 and
    // stop bits 2 end as CS8 | CSTOPB.
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB);
    tio.c_cflag |= kByteSizeFlags[settings.m_nByteSize - 5];
    if (settings.m_nParity != 0)
        tio.c_cflag |= PARENB | (settings.m_nParity == ODDPARITY ? PARODD : 0);
    if (settings.m_nStopBits == TWOSTOPBITS)
        tio.c_cflag |= CSTOPB;
    return true;
}

void SetFlag(tcflag_t& flags, tcflag_t flag, bool bOn)
{
    flags = bOn ? (flags | flag) : (flags & ~flag);
}

void ApplyFlowControl(const CLineSettings& settings, termios& tio)
{
    SetFlag(tio.c_iflag, IXON, settings.m_bOutX);
    SetFlag(tio.c_iflag, IXOFF, settings.m_bInX);
    SetFlag(tio.c_cflag, CRTSCTS, settings.m_bOutxCtsFlow);
}

BYTE ByteSizeOf(tcflag_t cflag)
{
    auto pFlag = std::find(std::begin(kByteSizeFlags), std::end(kByteSizeFlags), cflag & CSIZE);
    return BYTE(5 + (pFlag - std::begin(kByteSizeFlags)));
}

BYTE ParityOf(tcflag_t cflag)
{
    if ((cflag & PARENB) == 0)
        return 0;
    return (cflag & PARODD) ? ODDPARITY : EVENPARITY;
}

// The end of a read or write under the comm time-outs: a total limit from the start, an
// interval limit from the last byte that arrived, or "return with what is there".
class CDeadline {
public:
    CDeadline(DWORD dwMultiplier, DWORD dwConstant, DWORD nBytes, DWORD dwInterval)
        : m_start(Clock::now()), m_dwInterval(dwInterval)
    {
        // A total limit exists when either total term is non-zero. For example, multiplier 10,
        // constant 100 and 50 bytes give 600 ms, held as 600000 us.
        m_bImmediate = dwInterval == MAXDWORD_TIMEOUT && dwMultiplier == 0 && dwConstant == 0;
        m_bTotal = dwMultiplier != 0 || dwConstant != 0;
        // Capped far beyond any real wait so that the arithmetic below cannot overflow.
        m_nTotalUs = std::min<uint64_t>(uint64_t(dwMultiplier) * nBytes + dwConstant, kMaxWaitMs) * 1000u;
    }

    void BytesArrived()
    {
        m_nLastByteUs = ElapsedUs();
        m_bAnyByte = true;
    }

    // Milliseconds poll() may wait: -1 without a limit, 0 when the time is up.
    int WaitMs() const
    {
        if (m_bImmediate)
            return 0;
        // The interval limit only starts once a byte has arrived, so a read still waiting for its
        // first byte is bounded by the total limit alone.
        bool bInterval = m_dwInterval != 0 && m_bAnyByte;
        if (!m_bTotal && !bInterval)
            return -1;
        uint64_t nEndUs = m_bTotal ? m_nTotalUs : UINT64_MAX;
        // Example: interval 20 ms, last byte at 5000 us, now 12300 us. The end is 25000 us, and
        // the call returns (12700 + 999) / 1000 = 13.
        if (bInterval)
            nEndUs = std::min(nEndUs, m_nLastByteUs + std::min<uint64_t>(m_dwInterval, kMaxWaitMs) * 1000u);
        uint64_t nNowUs = ElapsedUs();
        if (nNowUs >= nEndUs)
            return 0;
        // Rounded up: waking before the deadline would only spin.
        return int(std::min<uint64_t>((nEndUs - nNowUs + 999u) / 1000u, INT_MAX));
    }

private:
    using Clock = std::chrono::steady_clock;
    // 2^40 ms times 1000 stays under 2^50 us, so the total and the last-byte time plus an interval
    // both fit in 64 bits.
    static constexpr uint64_t kMaxWaitMs = uint64_t(1) << 40;

    uint64_t ElapsedUs() const
    {
        return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_start).count());
    }

    Clock::time_point m_start;
    DWORD m_dwInterval;
    bool m_bImmediate;
    bool m_bTotal;
    uint64_t m_nTotalUs;
    uint64_t m_nLastByteUs = 0;
    bool m_bAnyByte = false;
};

// False only when the device reports an error; a time-out or a signal just returns.
bool WaitFor(int nFd, short nEvent, int nWaitMs)
{
    pollfd pfd{nFd, nEvent, 0};
    int nReady = ::poll(&pfd, 1, nWaitMs);
    // An interrupted poll counts as success so the caller tries again. A hang-up is not treated as
    // an error here but left for the next transfer call to report.
    if (nReady < 0)
        return errno == EINTR;
    return (pfd.revents & (POLLERR | POLLNVAL)) == 0;
}

// Moves bytes with transfer(offset, count) (a non-blocking read or write) until all are
// moved or the deadline passes; false on a device error or a hang-up.
template <typename FTransfer>
bool TransferUntil(int nFd, short nEvent, DWORD nTotal, DWORD* pnDone, CDeadline& deadline, FTransfer transfer)
{
    *pnDone = 0;
    while (*pnDone < nTotal) {
        ssize_t nMoved = transfer(*pnDone, nTotal - *pnDone);
        if (nMoved > 0) {
            *pnDone += DWORD(nMoved);
            // Progress restarts the interval clock. Writes pass interval 0, so for them only the
            // total limit applies.
            deadline.BytesArrived();
            continue;
        }
        if (nMoved < 0 && errno == EINTR)
            continue;
        // A return of 0 means hang-up, as MakeRaw's comment sets out, and any errno other than
        // EAGAIN is a device error. Only EAGAIN leads on to a wait.
        if (nMoved == 0 || errno != EAGAIN)
            return false;
        int nWaitMs = deadline.WaitMs();
        // Time running out is not an error: the call succeeds with the bytes moved so far. In
        // immediate mode this happens as soon as the buffered bytes are taken.
        if (nWaitMs == 0)
            break;
        if (!WaitFor(nFd, nEvent, nWaitMs))
            return false;
    }
    return true;
}
}  // namespace

std::unique_ptr<CTermiosSerialDevice> CTermiosSerialDevice::Open(const std::string& strPath)
{
    if (strPath.empty())
        return nullptr;
    // O_NONBLOCK keeps open from waiting on modem lines and lets transfers poll. O_NOCTTY keeps
    // the port from becoming the process's controlling terminal.
    int nFd = RetryOnInterrupt([&] { return ::open(strPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); });
    if (nFd < 0)
        return nullptr;
    std::unique_ptr<CTermiosSerialDevice> pDevice(new CTermiosSerialDevice(nFd));
    // On failure the unique_ptr destroys the device, which closes the descriptor and, if TIOCEXCL
    // was set, clears it.
    if (!pDevice->Claim())
        return nullptr;
    return pDevice;
}

// The lock keeps out every other open that asks for it, even root's; TIOCEXCL keeps out the
// programs that do not ask.
bool CTermiosSerialDevice::Claim()
{
    if (RetryOnInterrupt([&] { return ::flock(m_nFd, LOCK_EX | LOCK_NB); }) != 0)
        return false;
    if (::ioctl(m_nFd, TIOCEXCL) != 0)
        return false;
    // Set as soon as TIOCEXCL holds, so the destructor undoes it even if the termios steps below
    // fail.
    m_bExclusive = true;
    termios tio{};
    if (::tcgetattr(m_nFd, &tio) != 0)
        return false;
    MakeRaw(tio);
    return RetryOnInterrupt([&] { return ::tcsetattr(m_nFd, TCSANOW, &tio); }) == 0;
}

CTermiosSerialDevice::~CTermiosSerialDevice()
{
    if (m_bExclusive)
        ::ioctl(m_nFd, TIOCNXCL);
    ::close(m_nFd);
}

bool LineSettingsFromTermios(const termios& tio, CLineSettings& settings)
{
    // The output speed stands for the line's speed, and a code missing from the table fails the
    // call.
    const CTermiosSpeed* pSpeed = SpeedOfCode(::cfgetospeed(&tio));
    if (pSpeed == nullptr)
        return false;
    settings.m_dwBaudRate = pSpeed->m_dwBaud;
    settings.m_nByteSize = ByteSizeOf(tio.c_cflag);
    settings.m_nParity = ParityOf(tio.c_cflag);
    settings.m_nStopBits = (tio.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    settings.m_bBinary = true;  // raw mode is the only mode, as on Windows
    settings.m_bOutX = (tio.c_iflag & IXON) != 0;
    settings.m_bInX = (tio.c_iflag & IXOFF) != 0;
    settings.m_bOutxCtsFlow = (tio.c_cflag & CRTSCTS) != 0;
    return true;
}

bool LineSettingsToTermios(const CLineSettings& settings, termios& tio)
{
    const CTermiosSpeed* pSpeed = SpeedOfBaud(settings.m_dwBaudRate);
    if (pSpeed == nullptr || !ApplyFrameFormat(settings, tio))
        return false;
    ApplyFlowControl(settings, tio);
    // Input and output speeds are set alike; baud 0 maps to B0, which drops the line.
    return ::cfsetospeed(&tio, pSpeed->m_nCode) == 0 && ::cfsetispeed(&tio, pSpeed->m_nCode) == 0;
}

bool CTermiosSerialDevice::GetLineSettings(CLineSettings& settings)
{
    termios tio{};
    return ::tcgetattr(m_nFd, &tio) == 0 && LineSettingsFromTermios(tio, settings);
}

// Leaving B0 for a real speed raises DTR and RTS again (the serial core does it).
bool CTermiosSerialDevice::SetLineSettings(const CLineSettings& settings)
{
    termios tio{};
    // Starting from the current attributes keeps the raw-mode flags and every field that
    // CLineSettings does not name.
    if (::tcgetattr(m_nFd, &tio) != 0 || !LineSettingsToTermios(settings, tio))
        return false;
    return RetryOnInterrupt([&] { return ::tcsetattr(m_nFd, TCSANOW, &tio); }) == 0;
}

bool CTermiosSerialDevice::GetTimeouts(CCommTimeouts& timeouts)
{
    // Time-outs live only in this object and need no device call, so getting and setting them
    // always succeed.
    timeouts = m_timeouts;
    return true;
}

bool CTermiosSerialDevice::SetTimeouts(const CCommTimeouts& timeouts)
{
    m_timeouts = timeouts;
    return true;
}

bool CTermiosSerialDevice::Purge(bool bTransmit, bool bReceive)
{
    if (!bTransmit && !bReceive)
        return true;
    int nQueue = bTransmit && bReceive ? TCIOFLUSH : (bTransmit ? TCOFLUSH : TCIFLUSH);
    return ::tcflush(m_nFd, nQueue) == 0;
}

bool CTermiosSerialDevice::Flush()
{
    // tcdrain blocks until every queued output byte has been sent, and it is retried on EINTR.
    return RetryOnInterrupt([&] { return ::tcdrain(m_nFd); }) == 0;
}

bool CTermiosSerialDevice::Read(void* pBuffer, DWORD nToRead, DWORD* pnRead)
{
    CDeadline deadline(m_timeouts.m_dwReadTotalTimeoutMultiplier, m_timeouts.m_dwReadTotalTimeoutConstant, nToRead,
                       m_timeouts.m_dwReadIntervalTimeout);
    auto* pBytes = static_cast<BYTE*>(pBuffer);
    return TransferUntil(m_nFd, POLLIN, nToRead, pnRead, deadline,
                         [&](DWORD nOffset, DWORD nCount) { return ::read(m_nFd, pBytes + nOffset, nCount); });
}

bool CTermiosSerialDevice::Write(const void* pData, DWORD nToWrite, DWORD* pnWritten)
{
    // With interval 0 only the total limit bounds a write, and with both write totals 0 a write
    // waits without limit.
    CDeadline deadline(m_timeouts.m_dwWriteTotalTimeoutMultiplier, m_timeouts.m_dwWriteTotalTimeoutConstant,
                       nToWrite, 0);
    const auto* pBytes = static_cast<const BYTE*>(pData);
    return TransferUntil(m_nFd, POLLOUT, nToWrite, pnWritten, deadline,
                         [&](DWORD nOffset, DWORD nCount) { return ::write(m_nFd, pBytes + nOffset, nCount); });
}

std::unique_ptr<CSerialDevice> CTermiosDeviceProvider::Open(const std::string& strPortName)
{
    // An unmapped or malformed name yields an empty path, which Open turns into null.
    return CTermiosSerialDevice::Open(m_portMap.DevicePath(strPortName));
}
