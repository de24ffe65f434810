#pragma once
// The DSP module's flash as the installer programs it: where each DSP image goes, the
// staging buffer in the DSP's RAM that blocks pass through, and what a block write returns.
#include <cstdint>

constexpr int DSP_IMAGE_COUNT = 2;
struct CDspFlashImage {
    int m_nFlashStart;             // first flash word of the image's code
    const char* m_pszSumMismatch;  // status when the image fails its stored checksum
    bool m_bErases;                // the whole flash is erased first: the first image only
};
// By image argument: 0 core 0's code, 1 core 1's.
extern const CDspFlashImage g_aDspFlashImages[DSP_IMAGE_COUNT];

constexpr uint32_t DSP_BLANK = 0xFFFFFF;
// Four words that a flash erased for this layout holds blank.
constexpr int DSP_STATE_PROBE_ADDRESS = 0x200000;
constexpr int DSP_STATE_PROBE_WORDS = 4;
// X memory holds both the staging buffer (from $1000), whose words the flash routine
// copies, and the flash.
constexpr int DSP_X_SPACE = 1;
constexpr int DSP_STAGING_ADDRESS = 0x1000;
constexpr int DSP_BLOCK_WORDS = 2048;
// One fill command carries at most this many words: its count digit is n + 2.
constexpr int DSP_FILL_WORDS = 13;
// The longest range one checksum command covers.
constexpr int DSP_CHECKSUM_WORDS = 65535;

// CSerialPort::ProgramDSPFlashBlock
enum EDspBlockResult {
    DSP_BLOCK_WRITTEN = 0,
    DSP_BLOCK_UPLOAD_FAILED = 1,
    DSP_BLOCK_WRITE_FAILED = 2,
    DSP_BLOCK_VERIFY_FAILED = 3,
    DSP_BLOCK_RESULTS
};
// The status format of each failure (flash address for %x); null for success.
extern const char* const g_apszDspBlockFailures[DSP_BLOCK_RESULTS];

// The link checksum of DSP words as an image stores them: 4 bytes each, little-endian.
uint32_t DspWordsChecksum(const uint32_t* pData, int nWords);
