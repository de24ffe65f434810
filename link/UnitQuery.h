#pragma once
// The query "?\n" that tells the unit's programs apart, shared by CheckConnectTo and
// ProbePort, and the classification of its reply.
#include <string>

#include "link/SerialPort.h"

constexpr int QUERIES_PER_SPEED = 3;

enum class EQueryReply {
    Banner,          // application or programmer banner
    IspBanner,
    InvalidCommand,  // the debug command interpreter
    LoaderPrompt,    // "??": the ISP loader does not know the query
    BootPrompt,      // "!\n": the video board's boot loader
    Unknown,
};

// A newline, 20 ms, drain, the query, 500 ms, then one read of up to 64 bytes.
std::string QueryUnit(CSerialPort& port);
// Banners set the port state, their flag changes and (programmer, ISP) the model.
EQueryReply ClassifyQueryReply(CSerialPort& port, const std::string& strReply);
// When the matched reply names a family: its model is assumed and, in the loader, the
// 240 V flag follows the reply. False when it names none.
bool AssumeFamilyModel(CSerialPort& port, const std::string& strMatch, bool bProbeList);
