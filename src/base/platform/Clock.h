#pragma once

#include <cstdint>

namespace hexpane {

inline constexpr uint32_t kMillisecondsPerSecond = 1000;

// Where time comes from. Code whose behaviour depends on time takes a clock, so that a test can set it.
class Clock {
public:
    static const Clock& System();

    // Milliseconds since some moment; wraps after 49 days, so only differences mean anything.
    virtual uint32_t TickCount() const = 0;

    // Seconds since 1970-01-01 UTC.
    virtual int64_t UnixTime() const = 0;

    // The high-resolution counter, and its steps in a second (at least 1).
    virtual int64_t Counter() const = 0;
    virtual int64_t CounterFrequency() const = 0;

protected:
    ~Clock() = default;
};

} // namespace hexpane
