// The video board's target table against the variant codes the link can report and the
// images this build carries.
#include <gtest/gtest.h>

#include "installation/VideoBoardTargets.h"
#include "link/HardwareFlags.h"
#include "link/SerialPort.h"
#include "processors/ImageCatalogue.h"

namespace {
// The memory a target's image is for, or MEM_NONE when this build carries none.
EImageMemory MemoryOf(ECatalogueSelector eSelector, int nValue)
{
    const std::optional<CCatalogueImage> image = FindCatalogueImage(eSelector, nValue);
    // The entry is dereferenced only after FindCatalogueImage has found an image for the same
    // selector and value; otherwise the result is MEM_NONE.
    return image ? FindCatalogueEntry(eSelector, nValue)->m_eMemory : MEM_NONE;
}
}  // namespace

TEST(VideoBoardTargets, EveryVariantTheLinkReportsHasItsOwnRow)
{
    CSerialPort port;
    // One flag set for each variant code the link derives: no processor bits, each video
    // processor, a loader bit, and the variant-24 combination.
    const uint16_t awBoards[] = {0, HWF_GF9351, HWF_GF9351 | HWF_LOADER_007, HWF_GF9452, HWF_GF9452V,
                                 HWF_GF9452V | HWF_VARIANT_24};
    for (uint16_t wFlags : awBoards) {
        port.m_wHardwareFlags = wFlags;
        const int nVariant = port.GetVariantCode();
        // Each row must be filed under the variant it was looked up by.
        EXPECT_EQ(nVariant, VideoBoardTargets(nVariant).m_nVariant) << "flags " << wFlags;
        EXPECT_EQ(nVariant, VideoBoardTargets(nVariant).m_nApplication) << "the application target is the variant";
    }
}

TEST(VideoBoardTargets, CarriedImagesAreForTheMemoryTheStepProgrammes)
{
    for (const CVideoBoardTargets& row : g_aVideoBoardTargets) {
        SCOPED_TRACE(row.m_nVariant);
        // Only the FPGA configurator object counts as FPGA; any other configurator must target
        // CPLD.
        const bool bFpga = row.m_pConfigurator == &g_fpgaConfigurator;
        const EImageMemory eConfigurator = bFpga ? MEM_FPGA : MEM_CPLD;
        // These checks forbid the wrong memory but accept MEM_NONE, because this build need not
        // carry every row's images.
        EXPECT_NE(MEM_OKI_EXTERNAL_FLASH, MemoryOf(SEL_OKI_TARGET, row.m_nApplication));
        EXPECT_NE(MEM_OKI_EXTERNAL_FLASH, MemoryOf(SEL_OKI_TARGET, row.m_nBootStub));
        EXPECT_NE(MEM_OKI_INTERNAL_FLASH, MemoryOf(SEL_OKI_TARGET, row.m_nNewBootLoader));
        EXPECT_NE(MEM_VIDEO_UC_RAM, MemoryOf(SEL_VIDEO_TARGET, row.m_nVideo));
        for (int nKind : {row.m_pConfigurator->m_nVerifyKind, row.m_pConfigurator->m_nProgramKind}) {
            const EImageMemory eMemory = MemoryOf(SEL_CONFIGURATOR, nKind);
            // A configurator kind may map to its own memory or to no image at all, but never to
            // the other configurator's memory.
            EXPECT_TRUE(eMemory == eConfigurator || eMemory == MEM_NONE) << "kind " << nKind;
        }
    }
}

// The boards this product ships with: every image of their row is in the build.
TEST(VideoBoardTargets, ShippedBoardsHaveEveryImage)
{
    // Unlike the previous test, MEM_NONE fails here. Every image of these rows must be present and
    // must be for exactly the memory listed, with both configurator kinds on CPLD.
    for (int nVariant : {22, 23, 24}) {
        SCOPED_TRACE(nVariant);
        const CVideoBoardTargets& row = VideoBoardTargets(nVariant);
        EXPECT_EQ(MEM_OKI_INTERNAL_FLASH, MemoryOf(SEL_OKI_TARGET, row.m_nApplication));
        EXPECT_EQ(MEM_OKI_INTERNAL_FLASH, MemoryOf(SEL_OKI_TARGET, row.m_nBootStub));
        EXPECT_EQ(MEM_OKI_EXTERNAL_FLASH, MemoryOf(SEL_OKI_TARGET, row.m_nNewBootLoader));
        EXPECT_EQ(MEM_VIDEO_FLASH, MemoryOf(SEL_VIDEO_TARGET, row.m_nVideo));
        EXPECT_EQ(MEM_CPLD, MemoryOf(SEL_CONFIGURATOR, row.m_pConfigurator->m_nVerifyKind));
        EXPECT_EQ(MEM_CPLD, MemoryOf(SEL_CONFIGURATOR, row.m_pConfigurator->m_nProgramKind));
    }
}
