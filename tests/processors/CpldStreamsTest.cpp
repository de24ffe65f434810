/*
 * Checks the generated CPLD verify and program XSVF streams against a simulated CPLD reached
 * through a JTAG TAP. Each stream is either played whole with PlayXsvf or fed block by block to a
 * CXsvfPlayer, the way the unit receives an image. Designs come from MakeCpldDesign with a seed.
 * The tests show how stream lengths fall on block boundaries, how verification follows
 * programming, and where a failed stream leaves the device.
 */
#include <gtest/gtest.h>

#include "processors/ImageCatalogue.h"
#include "processors/images/generator/CpldStreams.h"
#include "sim/Cpld.h"
#include "sim/XsvfPlayer.h"

namespace {
// The stream lengths and the block-by-block feed are both measured in blocks of this size.
constexpr size_t kBlockBytes = 16384;

struct CTarget {
    // m_cpld is declared before m_tap, so it is built first and the TAP can be constructed on it.
    explicit CTarget(uint32_t dwIdCode = cpld::kIdCode) : m_cpld(dwIdCode), m_tap(m_cpld) {}
    int Play(const std::vector<uint8_t>& stream) { return PlayXsvf(m_tap, stream); }
    CCpld m_cpld;
    CJtagTap m_tap;
};

// Fed block by block as the unit receives the image; returns the blocks it asked for.
size_t BlocksPlayed(CTarget& target, std::vector<uint8_t> image, int* pnResult, uint64_t* pnMicroseconds)
{
    // Pads the image to whole blocks with 0xFF: 40000 bytes becomes (40000 + 16383) / 16384 = 3
    // blocks.
    image.resize((image.size() + kBlockBytes - 1) / kBlockBytes * kBlockBytes, 0xFF);
    CXsvfPlayer player(target.m_tap);
    size_t nBlocks = 0;
    // Feeding stops once the player finishes, so the count is the number of blocks the stream
    // needed, not the number the image holds.
    while (!player.IsFinished() && nBlocks * kBlockBytes < image.size())
        player.Feed(image.data() + kBlockBytes * nBlocks++, kBlockBytes);
    player.EndOfStream();
    *pnResult = player.Result();
    *pnMicroseconds = player.ElapsedMicroseconds();
    return nBlocks;
}
}  // namespace

TEST(CpldStreams, LengthsEndWithinTheirLastBlock)
{
    for (uint32_t nSeed : {0u, 1u, 0xFFFFFFFFu}) {
        const CCpldDesign design = MakeCpldDesign(nSeed);
        const size_t nVerify = BuildCpldVerifyStream(design).size();
        const size_t nProgram = BuildCpldProgramStream(design).size();
        // These bounds make a verify stream end in its second block and a program stream in its
        // third.
        EXPECT_GT(nVerify, kBlockBytes);
        EXPECT_LE(nVerify, 2 * kBlockBytes);
        EXPECT_GT(nProgram, 2 * kBlockBytes);
        EXPECT_LE(nProgram, 3 * kBlockBytes);
    }
}

TEST(CpldStreams, SameSeedSameBytesOtherSeedOtherConfiguration)
{
    const CCpldDesign design = MakeCpldDesign(7);
    EXPECT_EQ(design.m_rows, MakeCpldDesign(7).m_rows);
    EXPECT_EQ(BuildCpldVerifyStream(design), BuildCpldVerifyStream(MakeCpldDesign(7)));
    EXPECT_EQ(BuildCpldProgramStream(design), BuildCpldProgramStream(MakeCpldDesign(7)));
    const CCpldDesign other = MakeCpldDesign(8);
    // A different seed changes every row but keeps the ID code and the row count.
    EXPECT_EQ(other.m_dwIdCode, design.m_dwIdCode);
    EXPECT_EQ(other.m_rows.size(), design.m_rows.size());
    for (size_t i = 0; i < design.m_rows.size(); ++i)
        EXPECT_NE(other.m_rows[i], design.m_rows[i]) << "row " << i;
}

TEST(CpldStreams, BlankDeviceFailsVerifyUntilProgrammed)
{
    const CCpldDesign design = MakeCpldDesign(1);
    CTarget target;
    // A fresh CTarget holds no design, so verification mismatches.
    EXPECT_EQ(target.Play(BuildCpldVerifyStream(design)), XSVF_TDO_MISMATCH);
    EXPECT_EQ(target.Play(BuildCpldProgramStream(design)), XSVF_SUCCESS);
    EXPECT_EQ(target.m_cpld.ConfigurationRows(), design.m_rows);
    // After programming, the device is left in bypass.
    EXPECT_EQ(target.m_cpld.Instruction(), cpld::kIrBypass);
    EXPECT_EQ(target.Play(BuildCpldVerifyStream(design)), XSVF_SUCCESS);
}

TEST(CpldStreams, ProgrammingReplacesAnotherDesign)
{
    const CCpldDesign older = MakeCpldDesign(2);
    const CCpldDesign newer = MakeCpldDesign(3);
    CTarget target;
    target.m_cpld.LoadConfiguration(older.m_rows);
    EXPECT_EQ(target.Play(BuildCpldVerifyStream(older)), XSVF_SUCCESS);
    EXPECT_EQ(target.Play(BuildCpldVerifyStream(newer)), XSVF_TDO_MISMATCH);
    EXPECT_EQ(target.Play(BuildCpldProgramStream(newer)), XSVF_SUCCESS);
    EXPECT_EQ(target.Play(BuildCpldVerifyStream(newer)), XSVF_SUCCESS);
}

TEST(CpldStreams, OneChangedBitFailsVerify)
{
    const CCpldDesign design = MakeCpldDesign(4);
    CCpld::Rows rows = design.m_rows;
    // Flips the top bit of the last byte of the last row.
    rows.back().back() ^= 0x80;
    CTarget target;
    target.m_cpld.LoadConfiguration(rows);
    EXPECT_EQ(target.Play(BuildCpldVerifyStream(design)), XSVF_TDO_MISMATCH);
}

namespace {
struct CIdCase {
    uint32_t m_dwDeviceId;
    int m_nResult;
};
}  // namespace

TEST(CpldStreams, IdCodeCheckedUnderMaskBeforeAnythingElse)
{
    // Per the cases, the comparison ignores the version bits but checks the part and manufacturer
    // bits.
    const CIdCase cases[] = {
        {cpld::kIdCode, XSVF_SUCCESS},
        {0xA9604093, XSVF_SUCCESS},         // another version
        {0x59605093, XSVF_TDO_MISMATCH},    // another part
        {0x59604095, XSVF_TDO_MISMATCH},    // another manufacturer
    };
    const CCpldDesign design = MakeCpldDesign(5);
    for (const CIdCase& c : cases) {
        SCOPED_TRACE(c.m_dwDeviceId);
        CTarget target(c.m_dwDeviceId);
        EXPECT_EQ(target.Play(BuildCpldProgramStream(design)), c.m_nResult);
        // A refused device keeps the rows a fresh CCpld of that id has, and is left in the IDCODE
        // instruction, so nothing ran past the ID check.
        const bool bUntouched = target.m_cpld.ConfigurationRows() == CCpld(c.m_dwDeviceId).ConfigurationRows();
        EXPECT_EQ(bUntouched, c.m_nResult != XSVF_SUCCESS);
        if (c.m_nResult != XSVF_SUCCESS) {
            EXPECT_EQ(target.m_cpld.Instruction(), cpld::kIrIdCode);
        }
    }
}

TEST(CpldStreams, ImagesPlayedBlockByBlockStopInTheirLastBlock)
{
    const CCpldDesign design = MakeCpldDesign(6);
    CTarget target;
    int nResult = -1;
    uint64_t nMicroseconds = 0;
    // The program stream finishes within its third block.
    EXPECT_EQ(BlocksPlayed(target, BuildCpldProgramStream(design), &nResult, &nMicroseconds), 3u);
    EXPECT_EQ(nResult, XSVF_SUCCESS);
    // Erase and rows take their time; the installer waits 50 s for each block.
    EXPECT_GT(nMicroseconds, cpld::kEraseMicroseconds + uint64_t(cpld::kRowCount) * cpld::kProgramMicroseconds);
    EXPECT_LT(nMicroseconds, 50000000u);
    EXPECT_EQ(BlocksPlayed(target, BuildCpldVerifyStream(design), &nResult, &nMicroseconds), 2u);
    EXPECT_EQ(nResult, XSVF_SUCCESS);
}

TEST(CpldStreams, ProgrammingCutShortFailsAndLeavesDeviceUnverified)
{
    const CCpldDesign design = MakeCpldDesign(9);
    std::vector<uint8_t> stream = BuildCpldProgramStream(design);
    stream.resize(stream.size() / 5);  // within the rows
    CTarget target;
    // A stream that ends among the rows reports an unknown error rather than a mismatch.
    EXPECT_EQ(target.Play(stream), XSVF_UNKNOWN_ERROR);
    EXPECT_EQ(target.Play(BuildCpldVerifyStream(design)), XSVF_TDO_MISMATCH);
}

TEST(CpldStreams, EmbeddedImagesProgramAndVerifyABlankDevice)
{
    const auto Image = [](int nKind) {
        // Kind 3 is the verify image and kind 1 the program image, the same numbering the
        // configurator uses.
        const CCatalogueImage image = *ConfiguratorImage(nKind);
        return std::vector<uint8_t>(image.m_pData, image.m_pData + image.m_nLength);
    };
    CTarget target;
    int nResult = -1;
    uint64_t nMicroseconds = 0;
    // On a blank device, verification fails at the first row, inside the first block.
    EXPECT_EQ(BlocksPlayed(target, Image(3), &nResult, &nMicroseconds), 1u) << "stops at the first row";
    EXPECT_EQ(nResult, XSVF_TDO_MISMATCH);
    EXPECT_EQ(BlocksPlayed(target, Image(1), &nResult, &nMicroseconds), 3u);
    EXPECT_EQ(nResult, XSVF_SUCCESS);
    EXPECT_EQ(BlocksPlayed(target, Image(3), &nResult, &nMicroseconds), 2u);
    EXPECT_EQ(nResult, XSVF_SUCCESS);
}
