/*
 * Supplies the firmware a simulated unit is given in each scenario. The 3.09 release comes
 * straight from the image catalogue; the other firmwares are generated from release parameters (a
 * seed and the version texts) on first use and then kept for the process. FirmwareXFlashImage lays
 * out an external flash image with the installer's own CSerialPort code, run through a port object
 * that is never opened. The remaining helpers derive the hardware flags byte and write the serial
 * number record into unit memory.
 */
#include "sim/ReleaseContents.h"

#include <mutex>

#include "link/SerialPort.h"
#include "platform/Clock.h"
#include "processors/ImageCatalogue.h"
#include "processors/images/generator/ImageGenerator.h"
#include "sim/SimSerialDevice.h"

namespace {
// The release before 3.09, and the Ziduruzer T2's own 3.09: other seeds, other texts.
CReleaseParams OlderRelease()
{
    CReleaseParams params;
    params.m_dwSeed = 0x03050305u;
    params.m_astrTexts = {"Ziduruzer T2v v3.05",        "Ziduruzer T2v 3D v3.05",     "Ziduruzer T2v EEPROM Prog v1.00 ",
                          "fw GF9452 NEW OSD v3.02",    "fw GF9452v NEW OSD v2.08",   "fw GF9452v4 NEW OSD v2.08",
                          "DVB BOOT EXT GF9452v v0.25", "DVB BOOT EXT GF9452v v0.26"};
    return params;
}

CReleaseParams OtherModelRelease()
{
    CReleaseParams params = CReleaseParams::Release309();
    params.m_dwSeed = 0x0309002Au;
    params.m_astrTexts[VT_MB_APP] = "Ziduruzer T2 v3.09";
    params.m_astrTexts[VT_MB_APP_3D] = "Ziduruzer T2 3D v3.09";
    params.m_astrTexts[VT_EE_LOADER] = "Ziduruzer T2 EEPROM Prog v1.01 ";
    return params;
}

CReleaseParams FirmwareParams(EScenarioFirmware eFirmware)
{
    if (eFirmware == SF_RELEASE_309)
        return CReleaseParams::Release309();
    // Any firmware other than SF_RELEASE_309 and SF_OLDER gets the other model's parameters.
    return eFirmware == SF_OLDER ? OlderRelease() : OtherModelRelease();
}

// Generating a release takes a moment: each is made once per process.
const std::vector<CGeneratedImage>& GeneratedRelease(EScenarioFirmware eFirmware)
{
    static std::mutex g_mutex;
    static std::vector<CGeneratedImage> g_aOlder, g_aOtherModel;
    // The mutex serialises the first fill. After that, each cached vector stays unchanged, so the
    // returned reference stays valid.
    std::lock_guard<std::mutex> lock(g_mutex);
    // Every firmware except SF_OLDER shares the second cache, so this is only meant for the two
    // generated firmwares, as FirmwareImage calls it.
    std::vector<CGeneratedImage>& aImages = eFirmware == SF_OLDER ? g_aOlder : g_aOtherModel;
    if (aImages.empty())
        aImages = GenerateReleaseImages(FirmwareParams(eFirmware));
    return aImages;
}

// A port object only to run the installer's own image assembly; it never opens.
class CImageAssembly {
public:
    explicit CImageAssembly(int nModel) { m_port.m_nModel = nModel; }
    CSerialPort& Port() { return m_port; }

private:
    // The members are built in declaration order, each from the one above it, so this order must
    // be kept.
    CVirtualClock m_clock;
    CSimSerialDeviceProvider m_devices{m_clock};
    CPlatform m_platform{m_devices, m_clock};
    CSerialPort m_port{m_platform};
};

// The installer's layout (menu text, then the blocks from a 64 KiB boundary, the last one
// byte-swapped) filled with another firmware's blocks of the same lengths.
void AddFirmwareBlocks(CSerialPort& port, EScenarioFirmware eFirmware, int nModel, BYTE* pImage)
{
    struct CBlock {
        int m_nImage;
        int m_nFlags;
    };
    const CBlock aBlocks[] = {
        {nModel == 12 ? IMG_MENU_TEXT_B : IMG_MENU_TEXT_A, XFLASH_PLAIN},
        {IMG_XFLASH_2, XFLASH_DIRECTORY_ENTRY}, {IMG_XFLASH_3, XFLASH_DIRECTORY_ENTRY},
        {IMG_XFLASH_4, XFLASH_DIRECTORY_ENTRY}, {IMG_XFLASH_5, XFLASH_DIRECTORY_ENTRY},
        {IMG_XFLASH_6, XFLASH_DIRECTORY_ENTRY}, {IMG_XFLASH_7, XFLASH_DIRECTORY_ENTRY},
        {IMG_XFLASH_8, XFLASH_DIRECTORY_ENTRY}, {IMG_XFLASH_9, XFLASH_DIRECTORY_ENTRY},
        {IMG_XFLASH_10, XFLASH_DIRECTORY_ENTRY}, {IMG_XFLASH_11, XFLASH_DIRECTORY_ENTRY | XFLASH_SWAP_BYTES},
    };
    constexpr int kBlocksFromPage = 512;
    int nPage = 0, nCursor = 0;
    for (const CBlock& block : aBlocks) {
        const std::vector<BYTE> abBlock = FirmwareImage(eFirmware, block.m_nImage);
        port.AddXFlashBlock(&nPage, &nCursor, XFLASH_DATA_PAGES, pImage, block.m_nFlags, abBlock.data(),
                            int(abBlock.size()));
        // The first block, the menu text, starts at page 0. Every later block starts at page 512
        // or beyond, after the block before it.
        nPage = std::max(nPage, kBlocksFromPage);
    }
}
}  // namespace

const BYTE g_abInstalledFuses[3] = {0xD1, 0xD0, 0xFF};

std::vector<BYTE> FirmwareImage(EScenarioFirmware eFirmware, int nImage)
{
    if (eFirmware == SF_RELEASE_309) {
        const CCatalogueImage image = CatalogueImage(EImage(nImage));
        return std::vector<BYTE>(image.m_pData, image.m_pData + image.m_nLength);
    }
    // The generated list is indexed by image number.
    return GeneratedRelease(eFirmware)[size_t(nImage)].m_abData;
}

CCpldDesign FirmwareCpldDesign(EScenarioFirmware eFirmware)
{
    return MakeCpldDesign(FirmwareParams(eFirmware).m_dwSeed);
}

std::vector<BYTE> FirmwareApplication(EScenarioFirmware eFirmware, int nModel)
{
    // Models 8 and 12 run application B, every other model application A.
    return FirmwareImage(eFirmware, nModel == 8 || nModel == 12 ? IMG_MB_APP_B : IMG_MB_APP_A);
}

std::vector<BYTE> FirmwareXFlashImage(EScenarioFirmware eFirmware, int nModel)
{
    std::vector<BYTE> abImage(XFLASH_IMAGE_BYTES, 0xFF);
    // The image starts erased to 0xFF except its last page, which is zeroed before any block is
    // added.
    std::fill(abImage.end() - XFLASH_PAGE_BYTES, abImage.end(), 0);
    CImageAssembly assembly(nModel);
    if (eFirmware == SF_RELEASE_309) {
        int nPages = 0;
        assembly.Port().BuildXFlashImage(&nPages, XFLASH_DATA_PAGES, abImage.data());
    } else {
        AddFirmwareBlocks(assembly.Port(), eFirmware, nModel, abImage.data());
    }
    return abImage;
}

// The flags' low byte with the HD bit cleared: the base bit, 240 V, and the variant-24 bit
// the installer finds on such a video board.
BYTE InstalledHardwareFlagsByte(const CUnitMemories& memories)
{
    // Bit 0x04 is always set. A 240 V unit with video variant 24 gives 0x04 | 0x01 | 0x40 = 0x45.
    BYTE bFlags = 0x04;
    if (memories.At(UM_HARDWARE, UNIT_HW_MAINS_240V) != 0)
        bFlags |= 0x01;
    if (memories.At(UM_HARDWARE, UNIT_HW_VIDEO_VARIANT) == 24)
        bFlags |= 0x40;
    return bFlags;
}

void PutSerialNumberRecord(CUnitMemories& memories, const std::string& strSerialNumber)
{
    std::string strRecord = strSerialNumber.substr(0, 8);
    uint16_t wSum = 0;
    for (char c : strRecord)
        wSum = uint16_t(wSum + BYTE(c));
    // The NUL terminator is added only to a number shorter than 8 characters. The sum covers the
    // characters alone and is stored low byte first, so "AB" becomes 'A', 'B', 0, 0x83, 0x00 (0x41
    // + 0x42 = 0x83), and an 8-character number gives 10 bytes.
    if (strRecord.size() < 8)
        strRecord += '\0';
    strRecord += char(wSum & 0xFF);
    strRecord += char(wSum >> 8);
    memories.Put(UM_ATMEGA_EEPROM, UNIT_EE_SERIAL_NUMBER, reinterpret_cast<const BYTE*>(strRecord.data()),
                 strRecord.size());
}
