/*
 * Tests CPortMap, which maps installer names of the form \\.\COMn to device paths. The list can
 * come from a colon-separated string, from VIVORA_COM_PORTS, or from scanning a dev and sys tree.
 * CFakeMachine builds such a tree in a temporary directory, so the scan order and filters can be
 * checked without real hardware. NaturalLess, the name ordering the scan results reflect, is
 * tested at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/PortMap.h"

namespace fs = std::filesystem;

namespace {
// The installer's name for port 1, with the backslashes escaped for C++.
const std::string kCom1 = "\\\\.\\COM1";

std::string Com(int nNumber)
{
    return "\\\\.\\COM" + std::to_string(nNumber);
}

// A scratch /dev and /sys, removed afterwards.
class CFakeMachine {
public:
    // mkdtemp fills in the XXXXXX of the local buffer, and the result is copied into m_root before
    // the buffer goes out of scope.
    CFakeMachine()
    {
        char szTemplate[] = "/tmp/portmap-XXXXXX";
        m_root = ::mkdtemp(szTemplate);
        fs::create_directories(m_root / "dev" / "serial" / "by-id");
        fs::create_directories(m_root / "sys" / "class" / "tty");
    }
    ~CFakeMachine() { fs::remove_all(m_root); }

    // Each name becomes an empty regular file under dev.
    void AddDevices(std::initializer_list<const char*> names)
    {
        for (const char* pszName : names)
            std::ofstream(Dev(pszName));
    }
    void AddById(const char* pszLink, const char* pszTarget)
    {
        // The relative target "../../name" resolves from dev/serial/by-id back to dev/name.
        fs::create_symlink(fs::path("../..") / pszTarget, m_root / "dev" / "serial" / "by-id" / pszLink);
    }
    // A UART slot as the kernel lists it: with or without a device, with its port type.
    void AddUart(const char* pszName, bool bDevice, int nType)
    {
        AddDevices({pszName});
        fs::path tty = m_root / "sys" / "class" / "tty" / pszName;
        // The device subdirectory exists only when bDevice is true; the type file holds nType
        // either way.
        fs::create_directories(bDevice ? tty / "device" : tty);
        std::ofstream(tty / "type") << nType << "\n";
    }
    std::string Dev(const char* pszName) const { return (m_root / "dev" / pszName).string(); }
    CPortMap Scan() const { return CPortMap::Scan((m_root / "dev").string(), (m_root / "sys").string()); }

private:
    fs::path m_root;
};
}  // namespace

// List entries map to COM1 through COM8 by position, and an empty field leaves its number
// unmapped. The name must match exactly: "COM1", lower case, a trailing space, COM0, COM11 or a
// plain path all resolve to nothing.
TEST(PortMap, ResolvesOnlyTheInstallerNamesOfMappedPorts)
{
    const std::string strNine = "/d/1:/d/2:/d/3:/d/4:/d/5:/d/6:/d/7:/d/8:/d/9";
    struct {
        std::string m_strList, m_strName, m_strPath;
    } const cases[] = {
        {"/dev/a::/dev/c", kCom1, "/dev/a"},
        {"/dev/a::/dev/c", Com(2), ""},  // an empty field leaves COM2 unmapped
        {"/dev/a::/dev/c", Com(3), "/dev/c"},
        {"/dev/a::/dev/c", Com(4), ""},  // fewer than eight entries
        {"/dev/a:", Com(2), ""},
        {strNine, Com(8), "/d/8"},
        {strNine, Com(9), ""},  // the installer has eight ports at most
        {"/dev/a", Com(0), ""},
        {"/dev/a", Com(11), ""},
        {"/dev/a", "COM1", ""},
        {"/dev/a", "\\\\.\\com1", ""},
        {"/dev/a", kCom1 + " ", ""},
        {"/dev/a", "\\\\.\\COMx", ""},
        {"/dev/a", "/dev/a", ""},
        {"/dev/a", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPortMap::FromList(c.m_strList).DevicePath(c.m_strName), c.m_strPath)
            << c.m_strList << " " << c.m_strName;
    // Nine entries are cut to eight paths.
    EXPECT_EQ(CPortMap::FromList(strNine).Paths().size(), 8u);
}

// The leading colon makes the first entry empty, so COM1 is unmapped and COM2 is /dev/ttyUSB7. The
// variable is removed at once so other tests do not see it.
TEST(PortMap, TheEnvironmentListReplacesTheScan)
{
    ::setenv("VIVORA_COM_PORTS", ":/dev/ttyUSB7", 1);
    CPortMap map = CPortMap::FromEnvironment();
    ::unsetenv("VIVORA_COM_PORTS");
    EXPECT_EQ(map.Paths(), (std::vector<std::string>{"", "/dev/ttyUSB7"}));
}

// The two by-id targets come first: ttyXR0 (link usb-Exar_A...) before ttyUSB2 (link
// usb-FTDI_B...). The remaining ttyUSB names follow in natural order, then ttyACM0. The last group
// is the ttyS slots that have a device and a nonzero type, giving S0, S3, S10. ttyS1 (type 0),
// ttyS2 (no device), ttyUSBx, tty0 and console are left out.
TEST(PortMap, ScanPutsUsbAdaptersFirstThenRealUarts)
{
    CFakeMachine machine;
    machine.AddDevices({"ttyUSB10", "ttyUSB2", "ttyUSB0", "ttyACM0", "ttyXR0", "ttyUSBx", "tty0", "console"});
    machine.AddById("usb-FTDI_B-if00-port0", "ttyUSB2");  // listed once, where by-id puts it
    machine.AddById("usb-Exar_A-if00", "ttyXR0");
    machine.AddUart("ttyS0", true, 4);
    machine.AddUart("ttyS1", true, 0);   // a slot where no chip answered
    machine.AddUart("ttyS2", false, 4);  // nothing behind it
    machine.AddUart("ttyS10", true, 4);
    machine.AddUart("ttyS3", true, 4);
    EXPECT_EQ(machine.Scan().Paths(),
              (std::vector<std::string>{machine.Dev("ttyXR0"), machine.Dev("ttyUSB2"), machine.Dev("ttyUSB0"),
                                        machine.Dev("ttyUSB10"), machine.Dev("ttyACM0"), machine.Dev("ttyS0"),
                                        machine.Dev("ttyS3"), machine.Dev("ttyS10")}));
}

// Six ttyUSB and two ttyACM names fill all eight places, so ttyS0 is dropped. The USB names come
// first, which makes COM8 ttyACM1.
TEST(PortMap, ScanStopsAtEightPorts)
{
    CFakeMachine machine;
    machine.AddDevices({"ttyACM0", "ttyACM1", "ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyUSB3", "ttyUSB4", "ttyUSB5"});
    machine.AddUart("ttyS0", true, 4);
    CPortMap map = machine.Scan();
    ASSERT_EQ(map.Paths().size(), 8u);
    EXPECT_EQ(map.DevicePath(Com(8)), machine.Dev("ttyACM1"));
}

// A missing tree gives an empty map rather than an error.
TEST(PortMap, ScanOfAMissingTreeFindsNothing)
{
    EXPECT_TRUE(CPortMap::Scan("/nonexistent/dev", "/nonexistent/sys").Paths().empty());
}

// Runs of digits compare by value, so ttyUSB2 sorts before ttyUSB10. "x007" and "x7" have equal
// values, so neither is less than the other.
TEST(NaturalLess, ComparesDigitRunsByValue)
{
    struct {
        const char *m_pszA, *m_pszB;
        bool m_bLess;
    } const cases[] = {
        {"ttyUSB2", "ttyUSB10", true}, {"ttyUSB10", "ttyUSB2", false}, {"ttyS1", "ttyS1", false},
        {"ttyS01", "ttyS2", true},     {"ttyS", "ttyS0", true},        {"ttyACM9", "ttyUSB0", true},
        {"x10y2", "x10y10", true},     {"x007", "x7", false},          {"x7", "x007", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NaturalLess(c.m_pszA, c.m_pszB), c.m_bLess) << c.m_pszA << " < " << c.m_pszB;
}
