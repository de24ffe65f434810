/*
 * Offers each line to the external flash commands before the common firmware ones.
 */
#include "sim/EepromProgrammerProgram.h"

bool CEepromProgrammer::OnOwnLine(const std::string& strLine)
{
    return m_xflash.OnLine(strLine);
}
