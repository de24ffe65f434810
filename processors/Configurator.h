#pragma once
// The CPLD and FPGA configurators behind the video board's boot loader: what each kind of
// configurator run is called and shows, the g frames its image goes in, and how the
// loader's result line reads.
#include <cstdint>
#include <vector>

#include "installation/TargetProduct.h"

constexpr int CONFIGURATOR_BLOCK_BYTES = 16384;
// "g;", the block, its link checksum.
constexpr int CONFIGURATOR_FRAME_BYTES = CONFIGURATOR_BLOCK_BYTES + 6;
// What a result line that holds no hexadecimal number stands for.
constexpr unsigned CONFIGURATOR_UNREADABLE_RESULT = 0xFF;

struct CConfiguratorKind {
    int m_nKind;
    const char* m_pszDevice;  // "FPGA" or "CPLD", in every message of the run
    int m_nProgressBlocks;
    EProductText m_eCannotConnect;
};
// Kinds 0 program FPGA, 1 program CPLD, 2 verify FPGA, 3 verify CPLD; any other kind is
// taken as an FPGA kind, whose image this build does not carry either.
const CConfiguratorKind& ConfiguratorKind(int nKind);

// The g frame of block nBlock of an image; empty when the image has no such block.
std::vector<uint8_t> ConfiguratorFrame(const uint8_t* pImage, int nImageLength, int nBlock);
int ConfiguratorImageBlocks(int nImageLength);

// The result line read as "%8x"; CONFIGURATOR_UNREADABLE_RESULT when it holds no number.
unsigned ConfiguratorResultCode(const char* pszLine);
