#include "base/platform/Clock.h"

#include <windows.h>

#include <algorithm>
#include <bit>

namespace hexpane {
namespace {

class SystemClock final : public Clock {
public:
    uint32_t TickCount() const override { return GetTickCount(); }

    int64_t UnixTime() const override
    {
        constexpr int64_t kFileTimeSteps = 10'000'000;
        constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        return std::bit_cast<int64_t>(now) / kFileTimeSteps - kSecondsFrom1601To1970;
    }

    int64_t Counter() const override
    {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    }

    int64_t CounterFrequency() const override
    {
        static const int64_t frequency = [] {
            LARGE_INTEGER steps{};
            QueryPerformanceFrequency(&steps);
            return std::max<int64_t>(steps.QuadPart, 1);
        }();
        return frequency;
    }
};

constexpr SystemClock kSystemClock;

} // namespace

const Clock& Clock::System()
{
    return kSystemClock;
}

} // namespace hexpane
