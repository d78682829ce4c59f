#pragma once

#include "base/platform/Clock.h"

namespace hexpane {

// Adds up the time between its starts and stops, less what a start and a stop cost themselves.
class CHighResStopwatch {
public:
    CHighResStopwatch();
    CHighResStopwatch(const Clock& clock, int64_t startStopCost) : m_clock(&clock), m_startStopCost(startStopCost) {}

    void Reset(bool start = false);
    void Start();
    void Stop();

    // Leaves a running stopwatch running.
    double ElapsedMilliseconds() const;

private:
    double Frequency() const { return static_cast<double>(m_clock->CounterFrequency()); }

    const Clock* m_clock;
    int64_t m_startStopCost;
    int64_t m_accumulated = 0;
    int64_t m_startedAt = 0;
    bool m_running = false;
};

} // namespace hexpane
