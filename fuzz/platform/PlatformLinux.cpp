#include "base/platform/Cancellation.h"
#include "base/platform/Clock.h"
#include "base/platform/CriticalSection.h"

namespace hexpane {
namespace {

// Time stands still, so that an input always takes the same path.
class StoppedClock final : public Clock {
public:
    uint32_t TickCount() const override { return 0; }
    int64_t UnixTime() const override { return 0; }
    int64_t Counter() const override { return 0; }
    int64_t CounterFrequency() const override { return 1000; }
};

constexpr StoppedClock kClock;

} // namespace

const Clock& Clock::System()
{
    return kClock;
}

bool IsStopSignalled(WaitHandle handle, uint32_t)
{
    return !handle;
}

// A fuzzer has one thread.
CriticalSection::CriticalSection() : m_storage{} {}
CriticalSection::~CriticalSection() = default;
void CriticalSection::lock() {}
void CriticalSection::unlock() {}

} // namespace hexpane
