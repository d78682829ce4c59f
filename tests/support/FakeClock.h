#pragma once

#include "base/platform/Clock.h"

#include <atomic>
#include <chrono>

namespace hexpane::test {

// A clock that moves only when it is told to. All its readings come from one count of milliseconds since 1970.
class FakeClock final : public Clock {
public:
    explicit FakeClock(std::chrono::milliseconds start = std::chrono::seconds(1'800'000'000)) : m_now(start.count()) {}

    void Advance(std::chrono::milliseconds time) { m_now += time.count(); }
    // Only the counter's stated frequency changes; the counter itself still counts milliseconds.
    void SetCounterFrequency(int64_t steps) { m_frequency = steps; }

    uint32_t TickCount() const override { return static_cast<uint32_t>(m_now); }
    int64_t UnixTime() const override { return m_now / 1000; }
    int64_t Counter() const override { return m_now; }
    int64_t CounterFrequency() const override { return m_frequency; }

private:
    std::atomic<int64_t> m_now;
    std::atomic<int64_t> m_frequency = 1000;
};

} // namespace hexpane::test
