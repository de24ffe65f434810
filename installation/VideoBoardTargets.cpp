/*
 * Maps a video board variant code to its row of programming targets and to the configurator, FPGA
 * or CPLD, whose verify and program steps the run uses; the lookup is a linear search on each
 * row's variant code.
 */
#include "installation/VideoBoardTargets.h"

#include <algorithm>
#include <iterator>

const CConfiguratorSteps g_fpgaConfigurator = {CONFIGURATOR_VERIFY_FPGA, CONFIGURATOR_PROGRAM_FPGA,
                                               "Verifying FPGA configurator...Please Wait",
                                               "Programming FPGA configurator...Please Wait"};
const CConfiguratorSteps g_cpldConfigurator = {CONFIGURATOR_VERIFY_CPLD, CONFIGURATOR_PROGRAM_CPLD,
                                               "Verifying CPLD...Please Wait", "Programming CPLD...Please Wait"};

// Only variant 19 uses the FPGA configurator; rows 20 and 21, like rows 23 and 24, differ only in
// their first two numbers.
const CVideoBoardTargets g_aVideoBoardTargets[VIDEO_BOARD_VARIANT_COUNT] = {
    {19, 19, 15, 11, &g_fpgaConfigurator, 2},  {20, 20, 16, 12, &g_cpldConfigurator, 7},
    {21, 21, 16, 12, &g_cpldConfigurator, 7},  {22, 22, 17, 13, &g_cpldConfigurator, 11},
    {23, 23, 18, 14, &g_cpldConfigurator, 11}, {24, 24, 18, 14, &g_cpldConfigurator, 11},
};

// Variant codes outside the table cannot come from GetVariantCode; the first row keeps a
// lookup from ever reading past it.
const CVideoBoardTargets& VideoBoardTargets(int nVariant)
{
    const CVideoBoardTargets* pEnd = std::end(g_aVideoBoardTargets);
    const CVideoBoardTargets* pRow = std::find_if(std::begin(g_aVideoBoardTargets), pEnd,
                                                  [&](const CVideoBoardTargets& row) { return row.m_nVariant == nVariant; });
    // A code not in the table gets the first row: VideoBoardTargets(7) returns the row of variant
    // 19 with its FPGA configurator.
    return pRow == pEnd ? g_aVideoBoardTargets[0] : *pRow;
}
