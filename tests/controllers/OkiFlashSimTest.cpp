// ProgramOKIFlash against the simulated unit, as the installation's video-board steps call
// it: the board's areas until the oracle sees release 3.09, what is refused before writing,
// and a power cut in the middle of the new boot loader's sector.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ControllerFixture.h"
#include "controllers/OkiFlash.h"
#include "link/HardwareFlags.h"
#include "sim/OkiBoardContents.h"
#include "sim/UnitScenarios.h"

namespace {
// The protect-state test writes its state byte at this offset of the internal flash.
constexpr size_t kProtectionOffset = 0x40;  // in the internal boot loader's code
// Matches the low bits of the loader's load-table address 0xCC1F0000.
constexpr size_t kLoaderSectorOffset = 0x1F0000;

// m_bWrites says whether any frame ("w" or "W") should be sent for this board.
struct CBoardCase {
    const char* m_pszName;
    const char* m_pszScenario;
    int m_nVideoVariant;  // 0: the scenario's own board
    int m_nStubTarget;    // 0: the board needs no new boot loader
    int m_nLoaderTarget;
    int m_nApplicationTarget;
    bool m_bWrites;
};
// Outdated boards need the stub, the loader and application 23, or 17, 13 and 22 when forced to
// video variant 22. Variant22 needs the new loader, but its flash already matches, so nothing is
// written.
const CBoardCase kBoardCases[] = {
    {"Outdated", "outdated", 0, 18, 14, 23, true},
    {"OutdatedGF9452", "outdated", 22, 17, 13, 22, true},
    {"Current", "current", 0, 0, 0, 23, false},
    {"Variant22", "variant-22", 0, 17, 13, 22, false},
    {"Variant24", "variant-24", 0, 0, 0, 24, false},
};

void PrintTo(const CBoardCase& board, std::ostream* pStream)
{
    *pStream << board.m_pszName;
}

// The scenario is copied, so overriding m_nVideoVariant affects only these memories.
CUnitMemories BoardMemories(const CBoardCase& board)
{
    CUnitScenario scenario = *FindUnitScenario(board.m_pszScenario);
    if (board.m_nVideoVariant != 0)
        scenario.m_nVideoVariant = board.m_nVideoVariant;
    return BuildScenarioMemories(scenario);
}

class COkiFlashSimTest : public CBenchUnitTest {
protected:
    int Program(int nTarget) { return m_pPort->ProgramOKIFlash(nTarget, &m_strStatus, &m_progress); }
    // The installation's OKI controller steps after it has reached the boot loader once.
    void RunOkiSteps(const CBoardCase& board)
    {
        ASSERT_EQ(m_pPort->ConnectOKIBootLoader(&m_strStatus, 1, 0), 1) << m_strStatus;
        // The new-loader flag must be set exactly when the case names a stub target.
        ASSERT_EQ((m_pPort->m_wHardwareFlags & HWF_NEEDS_NEW_LOADER) != 0, board.m_nStubTarget != 0);
        // The stub is programmed before the external loader, each with its own status text.
        if (board.m_nStubTarget != 0) {
            ASSERT_EQ(Program(board.m_nStubTarget), 1) << m_strStatus;
            EXPECT_EQ(m_strStatus, "OKI internal FLASH Boot stub application area programmed");
            ASSERT_EQ(Program(board.m_nLoaderTarget), 1) << m_strStatus;
            EXPECT_EQ(m_strStatus, "OKI external FLASH Boot area programmed");
        }
        // Only codes of 23 or more are refined by DetectOKIImageVariant. The result must then
        // equal the case's application target.
        if (m_pPort->GetVariantCode() >= 23)
            m_pPort->DetectOKIImageVariant(&m_strStatus);
        ASSERT_EQ(m_pPort->GetVariantCode(), board.m_nApplicationTarget);
        ASSERT_EQ(Program(board.m_nApplicationTarget), 1) << m_strStatus;
        EXPECT_EQ(m_strStatus, "OKI internal FLASH programmed");
        EXPECT_EQ(m_pPort->ConnectNewOKIBootLoader(&m_strStatus), 1) << m_strStatus;
    }
    // Counts frames to both flashes: "w" for internal and "W" for external.
    size_t FramesSent() const { return WritesStartingWith("dwxv;w;") + WritesStartingWith("dwxv;W;"); }
    struct CBurst {
        double m_fMs;
        bool m_bFromInstaller;
        std::string m_strHex;
    };
    // Each transcript line gives the time in ms, the direction (">" for the installer), the baud
    // rate and the bytes in hex.
    std::vector<CBurst> Bursts() const
    {
        std::vector<CBurst> aBursts;
        std::istringstream lines(Transcript());
        for (std::string strLine; std::getline(lines, strLine);) {
            std::istringstream fields(strLine);
            CBurst burst{};
            std::string strDirection, strBaud;
            fields >> burst.m_fMs >> strDirection >> strBaud >> burst.m_strHex;
            burst.m_bFromInstaller = strDirection == ">";
            aBursts.push_back(burst);
        }
        return aBursts;
    }
    // From the installer's nth write beginning with these bytes to the unit's answer, in ms.
    std::pair<double, double> ExchangeTimesMs(const std::string& strBytes, size_t nNth) const
    {
        // The prefix is hex-encoded to match the transcript's form, e.g. "dwxv" becomes 64777876.
        std::string strHex;
        for (unsigned char c : strBytes) {
            char sz[3];
            std::snprintf(sz, sizeof sz, "%02x", c);
            strHex += sz;
        }
        const std::vector<CBurst> aBursts = Bursts();
        auto it = std::find_if(aBursts.begin(), aBursts.end(), [&](const CBurst& burst) {
            // nNth is decremented only when the first two tests pass, so it counts matching writes
            // alone.
            return burst.m_bFromInstaller && burst.m_strHex.rfind(strHex, 0) == 0 && nNth-- == 0;
        });
        const auto itAnswer =
            std::find_if(it, aBursts.end(), [](const CBurst& burst) { return !burst.m_bFromInstaller; });
        // {-1, -1} when the write was never found or no answer followed it.
        if (itAnswer == aBursts.end())
            return {-1, -1};
        return {it->m_fMs, itAnswer->m_fMs};
    }
};

class COkiBoardSimTest : public COkiFlashSimTest, public ::testing::WithParamInterface<CBoardCase> {};
}  // namespace

TEST_P(COkiBoardSimTest, BoardEndsHoldingRelease309WithTheNewBootLoaderRunning)
{
    const CBoardCase& board = GetParam();
    StartWith(BoardMemories(board));
    RunOkiSteps(board);
    EXPECT_EQ(Oracle("oki-internal-flash"), "ok");
    EXPECT_EQ(Oracle("oki-external-flash"), "ok");
    EXPECT_EQ(FramesSent() > 0, board.m_bWrites) << FramesSent();
    // No progress is shown through the whole installation sequence.
    EXPECT_FALSE(m_progress.m_bShown);
}

INSTANTIATE_TEST_SUITE_P(Boards, COkiBoardSimTest, ::testing::ValuesIn(kBoardCases),
                         [](const auto& testCase) { return std::string(testCase.param.m_pszName); });

// A current unit writes no frames and erases nothing. One select is sent per planned internal
// block, plus one select of table sector 0.
TEST_F(COkiFlashSimTest, CurrentApplicationIsSkippedBlockByBlockWithProgressToTheEnd)
{
    StartScenario("current");
    ASSERT_EQ(Program(23), 1) << m_strStatus;
    EXPECT_FALSE(m_pPort->IsPortOpen());
    EXPECT_EQ(FramesSent(), 0u);
    EXPECT_EQ(WritesStartingWith("dwxv;f;"), 0u);
    const COkiPlan plan = OkiPlan(Memories(), SF_RELEASE_309);
    EXPECT_EQ(WritesStartingWith("dwxv;s"), plan.m_nBlocks);
    EXPECT_EQ(WritesStartingWith("dwxv;S 0;"), 1u);
    // There is one progress step per block plus one more. The last position equals the upper
    // bound, so the bar reaches its end.
    EXPECT_EQ(m_progress.m_nUpper, int(plan.m_nBlocks) + 1);
    EXPECT_EQ(m_progress.m_nLastPos, int(plan.m_nBlocks) + 1);
    EXPECT_EQ(WritesStartingWith("dwxv;l1;"), 1u);
}

namespace {
// m_nLifts counts the "p0" commands expected.
struct CProtectCase {
    int m_nState;
    int m_nResult;
    const char* m_pszStatus;
    size_t m_nLifts;  // "p0" sent
};
// States 3 and 0 are accepted, 2 is lifted once, and 1 is refused with a warning before any block
// is selected.
const CProtectCase kProtectCases[] = {
    {3, 1, "OKI internal FLASH programmed", 0},
    {1, 0, "OKI FLASH is in protected state. Erase will kill BOOT Loader !", 0},
    {2, 1, "OKI internal FLASH programmed", 1},
    {0, 1, "OKI internal FLASH programmed", 0},
};
}  // namespace

TEST_F(COkiFlashSimTest, ProtectStateDecidesWhetherToLiftOrRefuse)
{
    for (const CProtectCase& c : kProtectCases) {
        CUnitMemories memories = ScenarioMemories("current");
        // The state byte is written into the image before the unit starts.
        const BYTE state = BYTE(c.m_nState);
        memories.Put(UM_OKI_INTERNAL_FLASH, kProtectionOffset, &state, 1);
        StartWith(memories);
        EXPECT_EQ(Program(23), c.m_nResult) << "state " << c.m_nState;
        EXPECT_EQ(m_strStatus, c.m_pszStatus);
        EXPECT_EQ(WritesStartingWith("dwxv;p0;"), c.m_nLifts) << "state " << c.m_nState;
        // Blocks are selected only when programming goes ahead.
        EXPECT_EQ(WritesStartingWith("dwxv;s"), c.m_nResult == 1 ? OkiPlan(memories, SF_RELEASE_309).m_nBlocks : 0u);
        EXPECT_FALSE(m_pPort->IsPortOpen());
    }
}

TEST_F(COkiFlashSimTest, BootLoaderSilentWhenAskedForTheProtectStateStopsBeforeWriting)
{
    // A first run finds when "P" is sent. A second run makes the unit silent from 5 ms before that
    // moment.
    double fAskedMs = 0;
    {
        StartScenario("current");
        ASSERT_EQ(Program(23), 1) << m_strStatus;
        fAskedMs = ExchangeTimesMs("dwxv;P;", 0).first;
        // A positive time proves the request was found, since a missing one gives -1.
        ASSERT_GT(fAskedMs, 0);
    }
    StartScenario("current", "silence=" + std::to_string(uint64_t(fAskedMs) - 5) + "+2000");
    EXPECT_EQ(Program(23), 0);
    EXPECT_EQ(m_strStatus, "Cannot read OKI FLASH protect state");
    EXPECT_EQ(WritesStartingWith("dwxv;s"), 0u);
    EXPECT_FALSE(m_pPort->IsPortOpen());
}

// Each target fails with a checksum message naming its own area: application, boot stub or
// external boot. No block of either flash is selected.
TEST_F(COkiFlashSimTest, PlaceholderTargetsFailWithTheirAreasChecksumMessage)
{
    const struct {
        int m_nTarget;
        const char* m_pszStatus;
    } kCases[] = {
        {19, "OKI code checksum error...Installation failed"},
        {16, "OKI boot stub application code checksum error...Installation failed"},
        {11, "OKI external boot code checksum error...Installation failed"},
    };
    StartScenario("outdated");
    for (const auto& c : kCases) {
        EXPECT_EQ(Program(c.m_nTarget), 0) << c.m_nTarget;
        EXPECT_EQ(m_strStatus, c.m_pszStatus);
        EXPECT_FALSE(m_pPort->IsPortOpen());
    }
    EXPECT_EQ(WritesStartingWith("dwxv;s"), 0u);
    EXPECT_EQ(WritesStartingWith("dwxv;S"), 0u);
}

TEST_F(COkiFlashSimTest, UnknownTargetTouchesNothing)
{
    StartScenario("current");
    EXPECT_EQ(Program(25), 0);
    EXPECT_EQ(m_strStatus, "No OKI FLASH area for this target...Installation failed");
    // An empty prefix counts every write, so target 25, which lies outside all areas, sends
    // nothing.
    EXPECT_EQ(WritesStartingWith(""), 0u);
}

TEST_F(COkiFlashSimTest, PortThatCannotOpenNamesTheProduct)
{
    StartScenario("current");
    // A port name other than the bench's, so opening fails. The status then names the product.
    m_pPort->m_strPortName = "\\\\.\\COM6";
    EXPECT_EQ(Program(23), 0);
    EXPECT_EQ(m_strStatus, "Cannot connect to Ziduruzer T2v OKI FLASH not programmed");
}

TEST_F(COkiFlashSimTest, UnitNotAnsweringKeepsTheConnectionsMessage)
{
    m_pPort.reset();
    // A fresh bench is built with false in place of the fixture's unit. Programming then reports
    // that the boot loader could not be reached and leaves the port closed.
    m_pBench = std::make_unique<CUnitBench>(ScenarioMemories("current"), false);
    m_pPort = std::make_unique<CSerialPort>(m_pBench->Platform());
    m_pPort->m_strPortName = UNIT_BENCH_DEFAULT_PORT;
    EXPECT_EQ(Program(23), 0);
    EXPECT_EQ(m_strStatus, "Cannot connect to OKI Boot Loader");
    EXPECT_FALSE(m_pPort->IsPortOpen());
}

TEST_F(COkiFlashSimTest, PowerCutWhileTheLoaderSectorIsProgrammedFailsAndARerunMendsIt)
{
    const CBoardCase& board = kBoardCases[0];
    // The unit programs the whole sector at an even pace: cut it half way through the image.
    uint64_t nCutMs = 0;
    {
        StartWith(BoardMemories(board));
        ASSERT_EQ(Program(board.m_nStubTarget), 1) << m_strStatus;
        ASSERT_EQ(Program(board.m_nLoaderTarget), 1) << m_strStatus;
        // The sector is the first "X" after the stub's block.
        const auto [fProgramMs, fDoneMs] = ExchangeTimesMs("dwxv;X;", 1);
        ASSERT_GT(fProgramMs, 0);
        // The cut lands at half the image's share of the sector time. If the image filled 3/8 of
        // the sector, the cut would fall 3/16 of the way from "X" to its answer.
        nCutMs = uint64_t(fProgramMs + (fDoneMs - fProgramMs) * OkiImage(board.m_nLoaderTarget)->m_nLength /
                                           OKI_LOADER_SECTOR_BYTES / 2);
    }
    // The stub is rewritten first, as in a real rerun, before the loader sector fails.
    StartWith(BoardMemories(board), "powerloss=" + std::to_string(nCutMs));
    ASSERT_EQ(Program(board.m_nStubTarget), 1) << m_strStatus;
    EXPECT_EQ(Program(board.m_nLoaderTarget), 0);
    EXPECT_EQ(m_strStatus, "Failed to program OKI external FLASH");
    EXPECT_FALSE(m_pPort->IsPortOpen());
    // Cut part way: the image's start is in the sector, its end still erased.
    const BYTE* pSector = Memories().Bytes(UM_OKI_EXTERNAL_FLASH).data() + kLoaderSectorOffset;
    const CCatalogueImage loader = *OkiImage(board.m_nLoaderTarget);
    // std::mismatch gives the first byte that differs from the image. A count above zero and below
    // the length shows a partly written sector.
    const size_t nWritten = size_t(std::mismatch(loader.m_pData, loader.m_pData + loader.m_nLength, pSector).first -
                                   loader.m_pData);
    EXPECT_GT(nWritten, 0u);
    EXPECT_LT(nWritten, size_t(loader.m_nLength));

    // The normal steps then rewrite the damaged sector, and both oracles must report ok.
    RunOkiSteps(board);
    EXPECT_EQ(Oracle("oki-internal-flash"), "ok");
    EXPECT_EQ(Oracle("oki-external-flash"), "ok");
}
