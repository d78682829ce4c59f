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

    // Whether the counter steps more often than once a second, and how long one of its steps is.
    bool IsHighResolution() const { return m_clock->CounterFrequency() > 1; }
    double TickSeconds() const { return 1.0 / Frequency(); }
    double TickMilliseconds() const { return kMillisecondsPerSecond / Frequency(); }
    double TickMicroseconds() const { return kMicrosecondsPerSecond / Frequency(); }

private:
    static constexpr double kMicrosecondsPerSecond = 1e6;

    double Frequency() const { return static_cast<double>(m_clock->CounterFrequency()); }

    const Clock* m_clock;
    int64_t m_startStopCost;
    int64_t m_accumulated = 0;
    int64_t m_startedAt = 0;
    bool m_running = false;
};

} // namespace hexpane
