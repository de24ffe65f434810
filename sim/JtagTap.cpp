/*
 * Simulates a JTAG test access port. A fixed table gives the next state for each TMS value. Each
 * Clock shifts one bit through a deque while in Shift-DR or Shift-IR, then moves to the next
 * state. Entering a Capture state loads the deque, entering an Update state hands its bits to the
 * device, and Test-Logic-Reset resets the device. GoTo follows a breadth-first shortest path; Wait
 * adds time.
 */
#include "sim/JtagTap.h"

#include <array>

namespace {
// Next state for TMS=0 and TMS=1.
constexpr ETapState kTransitions[TAP_STATE_COUNT][2] = {
    {TAP_IDLE, TAP_RESET},            // Test-Logic-Reset
    {TAP_IDLE, TAP_SELECT_DR},        // Run-Test/Idle
    {TAP_CAPTURE_DR, TAP_SELECT_IR},  // Select-DR
    {TAP_SHIFT_DR, TAP_EXIT1_DR},     // Capture-DR
    {TAP_SHIFT_DR, TAP_EXIT1_DR},     // Shift-DR
    {TAP_PAUSE_DR, TAP_UPDATE_DR},    // Exit1-DR
    {TAP_PAUSE_DR, TAP_EXIT2_DR},     // Pause-DR
    {TAP_SHIFT_DR, TAP_UPDATE_DR},    // Exit2-DR
    {TAP_IDLE, TAP_SELECT_DR},        // Update-DR
    {TAP_CAPTURE_IR, TAP_RESET},      // Select-IR
    {TAP_SHIFT_IR, TAP_EXIT1_IR},     // Capture-IR
    {TAP_SHIFT_IR, TAP_EXIT1_IR},     // Shift-IR
    {TAP_PAUSE_IR, TAP_UPDATE_IR},    // Exit1-IR
    {TAP_PAUSE_IR, TAP_EXIT2_IR},     // Pause-IR
    {TAP_SHIFT_IR, TAP_UPDATE_IR},    // Exit2-IR
    {TAP_IDLE, TAP_SELECT_DR},        // Update-IR
};

// Five TMS=1 clocks reach Test-Logic-Reset from any state, so PathTo needs no search for it.
constexpr int kResetClocks = 5;
}  // namespace

CJtagTap::CJtagTap(CJtagDevice& device) : m_device(device)
{
    // The device starts reset, matching the controller's initial Test-Logic-Reset state.
    m_device.Reset();
}

ETapState CJtagTap::Next(ETapState state, bool bTms)
{
    return kTransitions[state][bTms ? 1 : 0];
}

bool CJtagTap::Clock(bool bTms, bool bTdi)
{
    m_nElapsedMicroseconds += kTckMicroseconds;
    bool bTdo = true;
    // The deque rotates: the front bit leaves on TDO and TDI enters at the back, so after as many
    // clocks as the register is long it holds exactly the bits shifted in.
    if (m_eState == TAP_SHIFT_DR || m_eState == TAP_SHIFT_IR) {
        bTdo = m_shift.front();
        m_shift.pop_front();
        m_shift.push_back(bTdi);
    }
    // The state changes after the shift, so the clock that leaves Shift-xR with TMS=1 still shifts
    // its bit.
    Enter(Next(m_eState, bTms));
    return bTdo;
}

void CJtagTap::Enter(ETapState state)
{
    m_eState = state;
    switch (state) {
    case TAP_RESET:
        m_device.Reset();
        break;
    case TAP_CAPTURE_IR: {
        // The two bits nearest TDO capture 01, the rest 0.
        const JtagBits captured = JtagBitsOf(1, m_device.IrLength());
        m_shift.assign(captured.begin(), captured.end());
        break;
    }
    case TAP_CAPTURE_DR: {
        const JtagBits captured = m_device.CaptureDr();
        m_shift.assign(captured.begin(), captured.end());
        break;
    }
    case TAP_UPDATE_IR:
        m_device.UpdateIr(JtagBits(m_shift.begin(), m_shift.end()));
        break;
    case TAP_UPDATE_DR:
        m_device.UpdateDr(JtagBits(m_shift.begin(), m_shift.end()));
        break;
    default:
        break;
    }
}

std::vector<bool> CJtagTap::PathTo(ETapState from, ETapState to)
{
    if (to == TAP_RESET)
        return std::vector<bool>(kResetClocks, true);
    // Breadth-first over the 16 states, TMS=0 tried first.
    std::array<int, TAP_STATE_COUNT> previous;
    previous.fill(-1);
    // Marking from as visited stops the search from giving it a predecessor; when from equals to
    // the loop is skipped and the path is empty.
    previous[from] = from;
    std::deque<ETapState> queue{from};
    while (previous[to] < 0) {
        const ETapState state = queue.front();
        queue.pop_front();
        for (bool bTms : {false, true}) {
            const ETapState next = Next(state, bTms);
            if (previous[next] < 0) {
                previous[next] = state;
                queue.push_back(next);
            }
        }
    }
    std::vector<bool> path;
    for (ETapState state = to; state != from; state = ETapState(previous[state]))
        path.insert(path.begin(), Next(ETapState(previous[state]), true) == state);
    return path;
}

void CJtagTap::GoTo(ETapState target)
{
    for (bool bTms : PathTo(m_eState, target))
        Clock(bTms, false);
}

void CJtagTap::Wait(uint32_t nMicroseconds)
{
    m_nElapsedMicroseconds += nMicroseconds;
    // Only Run-Test/Idle passes the time on to the device; in other states only the counter grows.
    if (m_eState == TAP_IDLE)
        m_device.RunTestIdle(nMicroseconds);
}
