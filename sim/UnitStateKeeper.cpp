/*
 * Mirrors a unit's memories into one state file and remembers in m_saved the contents last known
 * to be on disk. Start must come first: it loads an existing file, or writes the scenario out, and
 * sets m_saved. Keep then writes only when the memories differ from m_saved.
 */
#include "sim/UnitStateKeeper.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

bool CUnitStateKeeper::Start(const CUnitMemories& scenario, CUnitMemories* pMemories, std::string* pstrError)
{
    // access only tests whether the file exists. A file that exists but cannot be read is refused
    // by Load, not replaced by the scenario.
    if (m_strPath.empty() || ::access(m_strPath.c_str(), F_OK) != 0) {
        *pMemories = scenario;
        return m_strPath.empty() || Save(scenario, pstrError);
    }
    if (!pMemories->Load(m_strPath, pstrError))
        return false;
    m_saved = *pMemories;
    return true;
}

bool CUnitStateKeeper::Keep(const CUnitMemories& memories, std::string* pstrError)
{
    return m_strPath.empty() || memories == m_saved || Save(memories, pstrError);
}

bool CUnitStateKeeper::Save(const CUnitMemories& memories, std::string* pstrError)
{
    std::string strTemplate = m_strPath + ".XXXXXX";
    std::vector<char> acTemporary(strTemplate.begin(), strTemplate.end());
    acTemporary.push_back('\0');
    // The temporary is made beside the state file, so the rename below stays within one directory.
    const int nFd = ::mkstemp(acTemporary.data());
    if (nFd < 0) {
        *pstrError = "state file " + m_strPath + ": no temporary file can be made beside it";
        return false;
    }
    ::close(nFd);
    const std::string strTemporary = acTemporary.data();
    if (!memories.Save(strTemporary, pstrError)) {
        std::remove(strTemporary.c_str());
        return false;
    }
    if (std::rename(strTemporary.c_str(), m_strPath.c_str()) != 0) {
        std::remove(strTemporary.c_str());
        *pstrError = "state file " + m_strPath + ": cannot be replaced";
        return false;
    }
    m_saved = memories;
    return true;
}
