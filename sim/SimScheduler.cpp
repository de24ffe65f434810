/*
 * Keeps pending events in a binary heap ordered by time, then by scheduling sequence, so the front
 * is the earliest, first-scheduled event.
 */
#include "sim/SimScheduler.h"

#include <algorithm>

// Returning true when a is later turns the standard max-heap into a min-heap.
bool CSimScheduler::Later(const CEvent& a, const CEvent& b)
{
    if (a.m_nTimeNs != b.m_nTimeNs)
        return a.m_nTimeNs > b.m_nTimeNs;
    return a.m_nSequence > b.m_nSequence;
}

void CSimScheduler::At(uint64_t nTimeNs, Event event)
{
    // Clamping to now keeps the clock from running backwards.
    m_heap.push_back(CEvent{std::max(nTimeNs, m_nNowNs), m_nNextSequence++, std::move(event)});
    std::push_heap(m_heap.begin(), m_heap.end(), Later);
}

uint64_t CSimScheduler::NextTime() const
{
    return m_heap.empty() ? SIM_NO_TIME : m_heap.front().m_nTimeNs;
}

void CSimScheduler::RunUntil(uint64_t nTimeNs)
{
    while (!m_heap.empty() && m_heap.front().m_nTimeNs <= nTimeNs) {
        std::pop_heap(m_heap.begin(), m_heap.end(), Later);
        CEvent due = std::move(m_heap.back());
        m_heap.pop_back();
        m_nNowNs = due.m_nTimeNs;
        due.m_event();  // may schedule more, possibly due before nTimeNs
    }
    m_nNowNs = std::max(m_nNowNs, nTimeNs);
}
