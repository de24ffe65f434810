#pragma once
// The video board's images by variant code, and how its configurator is checked and
// programmed.

// The configurator kinds ProgramConfigurator takes.
constexpr int CONFIGURATOR_PROGRAM_FPGA = 0;
constexpr int CONFIGURATOR_PROGRAM_CPLD = 1;
constexpr int CONFIGURATOR_VERIFY_FPGA = 2;
constexpr int CONFIGURATOR_VERIFY_CPLD = 3;

struct CConfiguratorSteps {
    int m_nVerifyKind;
    int m_nProgramKind;
    const char* m_pszVerifying;
    const char* m_pszProgramming;
};

struct CVideoBoardTargets {
    int m_nVariant;
    int m_nApplication;
    int m_nBootStub;
    int m_nNewBootLoader;
    const CConfiguratorSteps* m_pConfigurator;
    int m_nVideo;
};

constexpr int VIDEO_BOARD_VARIANT_COUNT = 6;
extern const CVideoBoardTargets g_aVideoBoardTargets[VIDEO_BOARD_VARIANT_COUNT];
extern const CConfiguratorSteps g_fpgaConfigurator;
extern const CConfiguratorSteps g_cpldConfigurator;

// The row of variant code nVariant (19..24, as GetVariantCode gives).
const CVideoBoardTargets& VideoBoardTargets(int nVariant);
