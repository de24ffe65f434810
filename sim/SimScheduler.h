#pragma once
// Timed events of the simulated world, in nanoseconds. Events run in time order, and in the
// order they were scheduled when their times are equal, so a simulation is repeatable.
#include <cstdint>
#include <functional>
#include <vector>

constexpr uint64_t SIM_NS_PER_MS = 1000000u;
constexpr uint64_t SIM_NO_TIME = UINT64_MAX;

class CSimScheduler {
public:
    using Event = std::function<void()>;

    // Time of the event running now, or the time the world was last run up to.
    uint64_t Now() const { return m_nNowNs; }
    // An event for a time already past runs at Now(), after those already due.
    void At(uint64_t nTimeNs, Event event);
    void After(uint64_t nDelayNs, Event event) { At(m_nNowNs + nDelayNs, std::move(event)); }
    // Time of the next event, SIM_NO_TIME when none is pending.
    uint64_t NextTime() const;
    // Runs every event due up to and including nTimeNs, then stands at nTimeNs.
    void RunUntil(uint64_t nTimeNs);

private:
    struct CEvent {
        uint64_t m_nTimeNs;
        uint64_t m_nSequence;
        Event m_event;
    };
    static bool Later(const CEvent& a, const CEvent& b);

    std::vector<CEvent> m_heap;
    uint64_t m_nNowNs = 0;
    uint64_t m_nNextSequence = 0;
};
