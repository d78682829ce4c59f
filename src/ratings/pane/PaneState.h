#pragma once

#include <cstdint>

namespace hexpane {

// What the status pane says about a site. The host receives these numbers when the user reports one.
enum class PaneState : uint32_t {
    Safe = 0,
    SafeUnrated = 1,
    Untested = 2,
    Trusted = 3,
    Secured = 4,
    SafeShop = 5,
    SafeGoodShop = 6,
    Caution = 7,
    CautionBadShop = 8,
    Suspicious = 9,
    Fraud = 10,
    Unsafe = 11,
    UnsafeBadShop = 12,
    SafeBadShop = 15,
    BrowserBlocked = 16,
    BrowserBlockedBadShop = 17,
    BrowserWarned = 18,
    BrowserWarnedBadShop = 19,
    NotChecked = 20,
    TurnedOff = 21,
    None = 22,
};

} // namespace hexpane
