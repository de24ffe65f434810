#pragma once
// Line and power faults put on a simulated unit, from a text such as
// "corrupt=0.001,drop=0.0005,silence=2000+1500,powerloss=60000,seed=7".
#include <cstdint>
#include <string>

#include "platform/Types.h"
#include "processors/images/generator/ImageParts.h"

struct CFaultSpec {
    double m_fCorrupt = 0.0;  // chance per byte, either direction, of one flipped bit
    double m_fDrop = 0.0;     // chance per byte, either direction, of losing it
    uint64_t m_nSilenceStartMs = 0;
    uint64_t m_nSilenceLengthMs = 0;  // the unit ignores its input in this stretch
    bool m_bPowerLoss = false;
    uint64_t m_nPowerLossMs = 0;
    uint32_t m_dwSeed = 1;
};

// An empty text is no fault. False with a message naming the bad item otherwise.
bool ParseFaultSpec(const std::string& strSpec, CFaultSpec* pSpec, std::string* pstrError);

// Draws the byte faults in the order bytes pass, so a seed repeats a run exactly.
class CFaultInjector {
public:
    explicit CFaultInjector(const CFaultSpec& faults);
    const CFaultSpec& Spec() const { return m_faults; }
    // False when the byte is lost; otherwise it may come out with one bit flipped.
    bool PassByte(BYTE* pByte);
    bool SilentAt(uint64_t nTimeNs) const;

private:
    bool Happens(double fChance);

    CFaultSpec m_faults;
    CSeededRandom m_random;
};
