#pragma once
// The image catalogue: which embedded image an operation sends, found by the selector that
// operation has (model code, target, kind, image or block number), with its length and,
// where it carries one, its stored checksum word.
#include <cstdint>
#include <optional>

#include "processors/images/ImageTable.h"

enum ECatalogueSelector {
    SEL_MB_APPLICATION,  // model code
    SEL_MB_EE_LOADER,    // model code
    SEL_OKI_TARGET,      // ProgramOKIFlash target, 11..24
    SEL_VIDEO_TARGET,    // ProgramVideoFlash / VerifyVideoFlash target
    SEL_CONFIGURATOR,    // ProgramConfigurator kind, 0..3
    SEL_DSP_IMAGE,       // ProgramDSPExtFlash image, 0 or 1
    SEL_MENU_TEXT,       // model code
    SEL_XFLASH_BLOCK,    // XFlash block number, 2..11
};

// The memory an image is meant for.
enum EImageMemory {
    MEM_NONE,  // placeholders and targets without an image
    MEM_ATMEGA_FLASH,
    MEM_OKI_INTERNAL_FLASH,
    MEM_OKI_EXTERNAL_FLASH,
    MEM_VIDEO_FLASH,
    MEM_VIDEO_UC_RAM,
    MEM_CPLD,
    MEM_FPGA,
    MEM_DSP_FLASH,
    MEM_XFLASH,
};

constexpr int CATALOGUE_MAX_VALUES = 8;
constexpr int IMG_NOT_CARRIED = -1;

struct CCatalogueEntry {
    ECatalogueSelector m_eSelector;
    int m_nValues;  // 0: every value that no other entry of the selector names
    int m_anValues[CATALOGUE_MAX_VALUES];
    int m_nImage;  // an EImage, or IMG_NOT_CARRIED
    EImageMemory m_eMemory;
};

struct CCatalogueImage {
    EImage m_eImage;
    const uint8_t* m_pData;
    int m_nLength;
    bool m_bStoredSum;
    uint32_t m_dwStoredSum;
};

// Null when no entry covers the value.
const CCatalogueEntry* FindCatalogueEntry(ECatalogueSelector eSelector, int nValue);
// Empty when no entry covers the value or the build does not carry the image.
std::optional<CCatalogueImage> FindCatalogueImage(ECatalogueSelector eSelector, int nValue);
// Any image by its id, e.g. to fill a simulated unit's memories with this release.
CCatalogueImage CatalogueImage(EImage eImage);

// The lookups as the operations make them.
CCatalogueImage MotherboardImage(int nModel, int bEELoader);
CCatalogueImage MenuTextImage(int nModel);
std::optional<CCatalogueImage> OkiImage(int nTarget);
std::optional<CCatalogueImage> VideoImage(int nVideoTarget);
std::optional<CCatalogueImage> ConfiguratorImage(int nKind);
std::optional<CCatalogueImage> DspImage(int nImage);
std::optional<CCatalogueImage> XFlashBlock(int nBlock);

// The XFlash image (CSerialPort::BuildXFlashImage): data pages of 128 bytes, then the
// directory page.
constexpr int XFLASH_PAGE_BYTES = 128;
constexpr int XFLASH_DATA_PAGES = 3582;
constexpr int XFLASH_IMAGE_BYTES = (XFLASH_DATA_PAGES + 1) * XFLASH_PAGE_BYTES;
// CSerialPort::AddXFlashBlock flags
constexpr int XFLASH_PLAIN = 2;
constexpr int XFLASH_SWAP_BYTES = 4;
constexpr int XFLASH_DIRECTORY_ENTRY = 8;

// True when the image carries a stored checksum word equal to the link checksum of its
// bytes; never for an image without one, nor for a placeholder.
bool StoredChecksumMatches(const CCatalogueImage& image);
