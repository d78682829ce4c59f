#pragma once

#include <cstdint>
#include <string>

namespace hexpane {

// The outcome of one indicator, or of one of its expressions.
struct IndicatorResult {
    bool valid = false; // every expression that ran named a method; only such a result counts in the score
    bool matched = false;
    std::wstring foundText;  // what was found in the page
    std::wstring detailText; // what it was matched against, or a label
    uint64_t number = 0;     // no method sets it

    bool operator==(const IndicatorResult&) const = default;
};

} // namespace hexpane
