#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The comparisons that the methods share. They mind the case unless said otherwise.
namespace hexpane::ComplexMethods::Compare {

constexpr bool StartsWith(std::wstring_view text, std::wstring_view prefix)
{
    return text.starts_with(prefix);
}

// False for an empty suffix.
constexpr bool EndsWith(std::wstring_view text, std::wstring_view suffix)
{
    return !suffix.empty() && text.ends_with(suffix);
}

// True for an empty needle.
bool Contains(std::wstring_view needle, std::wstring_view text);

// In any case, and with no letter on either side. False for an empty word.
bool ContainsWord(std::wstring_view word, std::wstring_view text);

// How many of the items occur in the text, up to the wanted number; -1 when that is negative.
int32_t CountContained(std::wstring_view text, std::span<const std::wstring> items, int32_t wanted);

std::optional<size_t> IndexOfEqual(std::wstring_view text, std::span<const std::wstring> items);

// Whether the edit distance, in any case and relative to the text's length, is below the threshold.
bool IsSimilar(std::wstring_view text, std::wstring_view candidate, float threshold);

// A pattern without "*" must equal the text. Otherwise its first star takes up to 32 units and every other up to 2, a
// star at its end needs a unit to be left, and text may follow its end.
bool WildcardMatch(std::wstring_view text, std::wstring_view pattern);

} // namespace hexpane::ComplexMethods::Compare

namespace hexpane::ComplexMethods {

// WildcardMatch with that many units for the first star, and without its rule for patterns that have none.
bool WildcardStarMatch(std::wstring_view text, std::wstring_view pattern, size_t skipBudget);

} // namespace hexpane::ComplexMethods
