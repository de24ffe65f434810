// One block of a configurator image handed to the boot loader: announced with "u", then
// sent as a g frame.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/SerialPort.h"
#include "processors/Configurator.h"
#include "processors/ImageCatalogue.h"

namespace {
constexpr UINT kAnnounceTimeoutMs = 100;
constexpr int kAnnounceReplySize = 2;
constexpr UINT kFrameTimeoutMs = 51200;
}  // namespace

int ConfiguratorImageBlocks(int nImageLength)
{
    return std::max(nImageLength, 0) / CONFIGURATOR_BLOCK_BYTES;
}

std::vector<uint8_t> ConfiguratorFrame(const uint8_t* pImage, int nImageLength, int nBlock)
{
    if (pImage == nullptr || nBlock < 0 || nBlock >= ConfiguratorImageBlocks(nImageLength))
        return {};
    const uint8_t* pBlock = pImage + size_t(nBlock) * CONFIGURATOR_BLOCK_BYTES;
    std::vector<uint8_t> abFrame{'g', ';'};
    abFrame.insert(abFrame.end(), pBlock, pBlock + CONFIGURATOR_BLOCK_BYTES);
    abFrame.resize(CONFIGURATOR_FRAME_BYTES);
    CSerialPort::PutU32LE(&abFrame[CONFIGURATOR_FRAME_BYTES - 4],
                          CSerialPort::LinkChecksum(pBlock, CONFIGURATOR_BLOCK_BYTES));
    return abFrame;
}

// The loader is told where in its block buffer the frame goes: always at its start.
int CSerialPort::UploadConfiguratorBlock(int nKind, int nBlock)
{
    const std::optional<CCatalogueImage> image = ConfiguratorImage(nKind);
    const std::vector<uint8_t> abFrame =
        image ? ConfiguratorFrame(image->m_pData, image->m_nLength, nBlock) : std::vector<uint8_t>();
    // Nothing from outside an image goes on the line.
    if (abFrame.empty())
        return 0;
    char szCommand[COMMAND_BUFFER_SIZE + 1];
    const int nLength = FormatCommand(szCommand, "u%8x\n", 0u);
    char szReply[kAnnounceReplySize + 1] = {};
    if (!PassThroughAndWaitFor(szCommand, nLength, kAnnounceTimeoutMs, szReply, kAnnounceReplySize) ||
        szReply[0] != '\n')
        return 0;
    return SendFrame(abFrame.data(), int(abFrame.size()), kFrameTimeoutMs);
}
