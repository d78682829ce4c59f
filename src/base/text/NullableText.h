#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hexpane {

// A parameter that takes any text, and also a null pointer, which it shows as the empty text.
template <class Char>
class BasicNullableText : public std::basic_string_view<Char> {
    using View = std::basic_string_view<Char>;

public:
    constexpr BasicNullableText(std::nullptr_t) {}
    constexpr BasicNullableText(const Char* text) : View(text ? View(text) : View()) {}
    constexpr BasicNullableText(View text) : View(text.data() ? text : View(kEmpty)) {}
    constexpr BasicNullableText(const std::basic_string<Char>& text) : View(text) {}

    constexpr bool IsNull() const { return !this->data(); }

private:
    static constexpr Char kEmpty[1]{};
};

using NullableText = BasicNullableText<wchar_t>;
using NullableNarrowText = BasicNullableText<char>;

} // namespace hexpane
