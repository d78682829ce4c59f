#pragma once

#include "base/text/Characters.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace hexpane {

// Yields the runs of ASCII letters and of units above 255 in a text. All else separates them, digits too.
class TokenSplitter {
public:
    explicit TokenSplitter(std::wstring_view text) : m_rest(text) {}

    std::optional<std::wstring_view> Next()
    {
        const auto begin = std::ranges::find_if_not(m_rest, IsSeparator);
        const auto end = std::find_if(begin, m_rest.end(), IsSeparator);
        m_rest = {end, m_rest.end()};
        return begin == end ? std::nullopt : std::optional(std::wstring_view(begin, end));
    }

private:
    static bool IsSeparator(wchar_t unit) { return unit <= 0xFF && !IsAsciiLetter(unit); }

    std::wstring_view m_rest;
};

} // namespace hexpane
