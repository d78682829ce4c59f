#pragma once

#include <cstddef>
#include <string_view>

// Searches for short needles in texts as long as a page. The library's own search takes one unit at a time.
namespace hexpane {

// As text.find(needle).
size_t FindText(std::wstring_view text, std::wstring_view needle);

// The same, ignoring the case of "A" to "Z".
size_t FindTextNoCase(std::wstring_view text, std::wstring_view needle);

} // namespace hexpane
