/*
 * Implements the simulated-port fixture, which connects COM3 to the scripted unit's line and opens
 * it, and a scoped working directory that holds the "debug.log" trace file of one test.
 */
#include "SimPortFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "link/Trace.h"

void CSimPortTest::SetUp()
{
    // The name must be connected before ReopenPort, which resolves it through the provider.
    m_devices.Connect("\\\\.\\COM3", m_line);
    m_port.m_strPortName = "\\\\.\\COM3";
    ASSERT_EQ(m_port.ReopenPort(&m_strStatus), 1);
}

std::vector<std::string> CSimPortTest::Writes() const
{
    std::vector<std::string> astr;
    // Kept in the order the unit received the bursts; only the bytes are taken.
    for (const auto& burst : m_unit.Bursts())
        astr.push_back(burst.m_strBytes);
    return astr;
}

// The old directory is captured before any change, so the destructor can return to it.
CScopedWorkDir::CScopedWorkDir() : m_strOldDir(std::filesystem::current_path().string())
{
    std::string strTemplate = (std::filesystem::temp_directory_path() / "linktest.XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the string's own buffer, so strTemplate then holds the
    // real path. A failure throws, so no test runs in the old directory.
    if (mkdtemp(strTemplate.data()) == nullptr)
        throw std::runtime_error("no temporary directory");
    m_strDir = strTemplate;
    std::filesystem::current_path(m_strDir);
    // Done after the directory change, so the log is started afresh in the new directory.
    RestartTraceLog();
}

CScopedWorkDir::~CScopedWorkDir()
{
    // Restarted before changing back, so later traces do not go on with the file that is about to
    // be removed.
    RestartTraceLog();
    std::filesystem::current_path(m_strOldDir);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(m_strDir, error);
}

bool CScopedWorkDir::LogExists()
{
    // Relative path, so this looks in the temporary directory while a CScopedWorkDir exists.
    return std::filesystem::exists("debug.log");
}

std::string CScopedWorkDir::ReadLog()
{
    // Binary mode keeps the logged bytes unchanged; an absent file yields an empty string.
    std::ifstream file("debug.log", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
