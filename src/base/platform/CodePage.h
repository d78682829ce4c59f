#pragma once

#include <string>
#include <string_view>

namespace hexpane {

enum class CodePage : unsigned {
    Ansi = 0,
    ThreadAnsi = 3,
    Utf8 = 65001,
};

// What a code page cannot express becomes its replacement character.
std::string ToNarrow(std::wstring_view text, CodePage codePage);
std::wstring ToWide(std::string_view text, CodePage codePage);

} // namespace hexpane
