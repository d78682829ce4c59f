#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <span>
#include <string>

namespace hexpane::fuzz {

// The input as UTF-16 units. Seeds stay readable, and every unit can be reached: a byte stands for itself, but 0xFF
// makes one unit of the two bytes behind it.
inline std::wstring AsText(std::span<const uint8_t> input)
{
    constexpr uint8_t kEscape = 0xFF;
    std::wstring text;
    for (size_t i = 0; i < input.size(); ++i) {
        if (input[i] == kEscape && i + 2 < input.size()) {
            text += static_cast<wchar_t>(input[i + 1] << 8 | input[i + 2]);
            i += 2;
        } else {
            text += static_cast<wchar_t>(input[i]);
        }
    }
    return text;
}

// A property that must hold for every input.
inline void Require(bool holds, std::source_location where = std::source_location::current())
{
    if (!holds) {
        std::fprintf(stderr, "%s:%u: property does not hold\n", where.file_name(), where.line());
        std::abort();
    }
}

} // namespace hexpane::fuzz
