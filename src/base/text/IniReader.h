#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Reads the product's INI files, whose rules are not Windows' own: lines end with CR LF only, and a section or a key
// matches every one whose name begins with it, in any case.
namespace hexpane {

// The text of a file: UTF-16LE behind a byte-order mark, otherwise the C runtime's multibyte text.
std::optional<std::wstring> DecodeIniFile(std::string_view bytes);

std::optional<std::wstring_view> FindIniValue(std::wstring_view text, std::wstring_view section, std::wstring_view key);

// Every line of the section, as "name=value" without the blanks around the "=".
std::vector<std::wstring> ListIniNames(std::wstring_view text, std::wstring_view section);

// Writes a value into the buffer, cut to fit, and gives its length. When there is no text, or no value or an empty one,
// it writes the fallback, which may be null. With a null key it writes the section's list: each entry ended by a
// terminator, and the list by one more.
size_t CopyIniValue(const std::optional<std::wstring>& text, const wchar_t* section, const wchar_t* key,
                    const wchar_t* fallback, std::span<wchar_t> buffer);

// CopyIniValue on the text of a file.
size_t ReadIniValue(const wchar_t* section, const wchar_t* key, const wchar_t* fallback, std::span<wchar_t> buffer,
                    const std::wstring& path);

} // namespace hexpane
