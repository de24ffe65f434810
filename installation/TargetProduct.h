#pragma once
// What ties this build to its product and release, and the texts built from the name.
#include <string>

extern const char g_szTargetProductName[];  // "Ziduruzer T2v"
extern const char g_szTargetRelease[];      // "3.09"
constexpr int REQUIRED_DSP_KIND = 3;        // the dual-DSP DSP56720 module

// Model codes 11 and 12 are this product.
bool IsAcceptedModel(int nModel);

enum EProductText {
    PT_SEARCHING,
    PT_WARNING_NOT_FOUND,
    PT_REQUIRES_UPDATE,
    PT_UPDATE_COMPLETE,
    PT_NO_OKI_FLASH,
    PT_NO_DSP,
    PT_NO_FPGA_CONFIGURATOR,
    PT_NO_CPLD_CONFIGURATOR,
    PT_NO_VIDEO_FLASH_PROGRAMMED,
    PT_NO_VIDEO_FLASH_VERIFIED,
    PT_INSTALLER_VERSION,  // window caption and about box
    PT_COUNT
};

// The text of kind eText, with the target product name (and release) in place.
std::string ProductText(EProductText eText);
