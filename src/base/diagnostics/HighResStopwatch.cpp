/*
 * Adds up clock ticks over pairs of start and stop, and converts them to milliseconds only when
 * asked.
 */
#include "base/diagnostics/HighResStopwatch.h"

#include <algorithm>

namespace hexpane {
namespace {

int64_t CalibratedCost()
{
    // Measured once, on first use, as the ticks between two readings in a row.
    static const int64_t cost = [] {
        const int64_t start = Clock::System().Counter();
        return Clock::System().Counter() - start;
    }();
    return cost;
}

} // namespace

CHighResStopwatch::CHighResStopwatch() : CHighResStopwatch(Clock::System(), CalibratedCost()) {}

void CHighResStopwatch::Reset(bool start)
{
    m_accumulated = 0;
    m_running = false;
    if (start)
        Start();
}

void CHighResStopwatch::Start()
{
    // Starting a running stopwatch starts it over.
    if (m_running)
        m_accumulated = 0;
    m_running = true;
    m_startedAt = m_clock->Counter();
}

void CHighResStopwatch::Stop()
{
    if (!m_running)
        return;
    // A span shorter than the cost must not make the sum negative: 0 + 3 - 5 gives 0.
    m_accumulated = std::max<int64_t>(m_accumulated + (m_clock->Counter() - m_startedAt) - m_startStopCost, 0);
    m_running = false;
}

double CHighResStopwatch::ElapsedMilliseconds() const
{
    // Stopping a copy counts the span under way without touching the original.
    CHighResStopwatch stopped = *this;
    stopped.Stop();
    return static_cast<double>(stopped.m_accumulated) * kMillisecondsPerSecond / Frequency();
}

} // namespace hexpane
