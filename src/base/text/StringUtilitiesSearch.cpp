#include "base/text/StringUtilities.h"
#include "base/text/TextSearch.h"

#include <algorithm>

namespace hexpane {
namespace {

constexpr size_t kNotFound = std::wstring_view::npos;

// Up to this length a needle is simply tried at every place where its ends fit.
constexpr size_t kShortNeedle = 32;

bool IsSameLetter(wchar_t left, wchar_t right)
{
    return AsciiToLower(left) == AsciiToLower(right);
}

// Knuth, Morris and Pratt: a page may choose both texts, and must not get to multiply their lengths.
size_t FindLong(std::wstring_view text, std::wstring_view needle)
{
    std::vector<size_t> borders(needle.size());
    const auto extend = [&](size_t matched, wchar_t unit) {
        while (matched && !IsSameLetter(needle[matched], unit))
            matched = borders[matched - 1];
        return matched + IsSameLetter(needle[matched], unit);
    };
    for (size_t i = 1; i < needle.size(); ++i)
        borders[i] = extend(borders[i - 1], needle[i]);

    for (size_t i = 0, matched = 0; i < text.size(); ++i) {
        matched = extend(matched, text[i]);
        if (matched == needle.size())
            return i + 1 - matched;
    }
    return kNotFound;
}

size_t Find(std::wstring_view text, NullableText needle)
{
    if (needle.IsNull() || needle.size() > text.size())
        return kNotFound;
    if (needle.empty())
        return 0;
    return needle.size() <= kShortNeedle ? FindTextNoCase(text, needle) : FindLong(text, needle);
}

bool Occurs(std::wstring_view text, NullableText entry)
{
    return Find(text, entry) != kNotFound;
}

bool FirstOccursAsWord(std::wstring_view text, NullableText word)
{
    const size_t start = Find(text, word);
    if (start == kNotFound)
        return false;
    const size_t end = start + word.size();
    return (start == 0 || !IsAsciiLetter(text[start - 1])) && (end == text.size() || !IsAsciiLetter(text[end]));
}

template <class Entry>
bool EnoughCount(std::wstring_view text, std::span<Entry> entries, int minimum,
                 bool (*counts)(std::wstring_view, NullableText))
{
    int hits = 0;
    return !text.empty() &&
           std::ranges::any_of(entries, [&](const Entry& entry) { return counts(text, entry) && ++hits >= minimum; });
}

} // namespace

const wchar_t* FindNoCase(NullableText haystack, NullableText needle)
{
    const size_t at = haystack.IsNull() ? kNotFound : Find(haystack, needle);
    return at == kNotFound ? nullptr : haystack.data() + at;
}

namespace StringUtilities {

bool EqualsNoCase(std::wstring_view left, std::wstring_view right)
{
    return std::ranges::equal(left, right, IsSameLetter);
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    return EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool ContainsAnyOf(std::wstring_view text, std::span<const wchar_t* const> entries, int minimum)
{
    return EnoughCount(text, entries, minimum, Occurs);
}

bool ContainsAnyInList(std::wstring_view text, std::span<const std::wstring> entries, int minimum)
{
    return EnoughCount(text, entries, minimum, Occurs);
}

bool ContainsAnyWordOf(std::wstring_view text, std::span<const wchar_t* const> words, int minimum)
{
    return EnoughCount(text, words, minimum, FirstOccursAsWord);
}

bool ContainsAnyWordInList(std::wstring_view text, std::span<const std::wstring> words, int minimum)
{
    return EnoughCount(text, words, minimum, FirstOccursAsWord);
}

} // namespace StringUtilities
} // namespace hexpane
