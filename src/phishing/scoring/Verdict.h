#pragma once

#include <cstdint>

namespace hexpane {

// What the engine makes of a URL or a page.
enum class Verdict : uint32_t {
    Trusted = 1,
    SuspectedPhishing = 2,
    NotPhishing = 3,
    Undecided = 4, // suspected, but without a score: the combination failed, or the code was not recognised
    KnownPhishing = 5,
    XssAttack = 6,
};

} // namespace hexpane
