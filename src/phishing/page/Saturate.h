#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <limits>

namespace hexpane {

// A page chooses its own counts. They stop at the ends of their range, so that a huge one cannot pass for a small one.
template <std::integral Count>
    requires(sizeof(Count) == sizeof(int32_t))
constexpr Count Saturate(int64_t value)
{
    using Limits = std::numeric_limits<Count>;
    return static_cast<Count>(std::clamp<int64_t>(value, Limits::min(), Limits::max()));
}

template <std::integral Count>
constexpr void AddSaturating(Count& count, int64_t amount)
{
    count = Saturate<Count>(count + amount);
}

} // namespace hexpane
