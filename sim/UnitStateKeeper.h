#pragma once
// Keeps a state file in step with a running unit's memories. Each save writes a temporary
// file beside it and renames it over, so a crash leaves the old state or the new one, never
// half of one.
#include <string>

#include "sim/UnitMemories.h"

class CUnitStateKeeper {
public:
    // An empty path keeps nothing: the unit starts from the scenario and is never saved.
    explicit CUnitStateKeeper(std::string strPath) : m_strPath(std::move(strPath)) {}

    // The memories from the file; from the scenario when there is no file yet, which is then
    // written at once. False with a message for a file that cannot be used.
    bool Start(const CUnitMemories& scenario, CUnitMemories* pMemories, std::string* pstrError);
    // Saves when the memories changed since the last save.
    bool Keep(const CUnitMemories& memories, std::string* pstrError);

private:
    bool Save(const CUnitMemories& memories, std::string* pstrError);

    std::string m_strPath;
    CUnitMemories m_saved;
};
