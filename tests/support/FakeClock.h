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

    uint32_t TickCount() const override { return static_cast<uint32_t>(m_now); }
    int64_t UnixTime() const override { return m_now / 1000; }
    int64_t Counter() const override { return m_now; }
    int64_t CounterFrequency() const override { return 1000; }

private:
    std::atomic<int64_t> m_now;
};

} // namespace hexpane::test
