#pragma once
// Output as the lines a user would see.
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> TextLines(const std::string& strText)
{
    std::vector<std::string> astrLines;
    std::istringstream in(strText);
    for (std::string strLine; std::getline(in, strLine);)
        astrLines.push_back(strLine);
    return astrLines;
}
