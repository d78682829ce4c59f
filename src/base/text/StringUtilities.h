#pragma once

#include "base/text/Characters.h"
#include "base/text/NullableText.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Text operations without state. They take time in proportion to their input, whoever wrote it, but for
// EditDistance and ReplaceAll, which can take the product of two lengths. "Case" always means that of "A" to "Z".
namespace hexpane {
namespace StringUtilities {

// Tests and counts

bool IsAllDigits(NullableText text);          // false when empty
bool IsAllWhitespace(std::wstring_view text); // true when empty
int CountLeadingDigits(NullableText text);
int CountChar(std::wstring_view text, wchar_t unit);

constexpr bool IsDigit(wchar_t unit)
{
    return IsAsciiDigit(unit);
}

constexpr bool IsDigit(char byte)
{
    return byte >= '0' && byte <= '9';
}

constexpr bool StartsWith(std::wstring_view text, std::wstring_view prefix)
{
    return text.starts_with(prefix);
}

constexpr bool EndsWith(std::wstring_view text, std::wstring_view suffix)
{
    return text.ends_with(suffix);
}

// Case

std::wstring ToLower(NullableText text);
std::string ToLower(NullableNarrowText text);
std::wstring ToUpper(NullableText text);
void MakeLower(std::span<wchar_t> text);
bool EqualsNoCase(std::wstring_view left, std::wstring_view right);
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix);

// Searching and replacing

// Whether at least `minimum` of the entries, and at least one, occur in the text, in any case.
bool ContainsAnyOf(std::wstring_view text, std::span<const wchar_t* const> entries, int minimum);
bool ContainsAnyInList(std::wstring_view text, std::span<const std::wstring> entries, int minimum);

// The same, but an entry counts only if its first occurrence has no ASCII letter on either side.
bool ContainsAnyWordOf(std::wstring_view text, std::span<const wchar_t* const> words, int minimum);
bool ContainsAnyWordInList(std::wstring_view text, std::span<const std::wstring> words, int minimum);

// A replacement is not searched again.
std::wstring ReplaceAll(std::wstring_view source, std::wstring_view search, std::wstring_view replacement);

// Conversions

// Both end at the first zero, and give the empty text when Windows cannot convert.
std::wstring Utf8ToWide(NullableNarrowText text);
std::string WideToUtf8(NullableText text);
void Utf8ToWide(NullableNarrowText text, std::wstring& wide);
void WideToUtf8(NullableText text, std::string& narrow);

// The value is taken as signed.
std::wstring IntToString(uint32_t value);
std::string IntToStringA(uint32_t value);

// With six decimals.
std::wstring FloatToString(float value);

// As the runtime's _wtoi: whitespace, a sign, ASCII digits, and anything behind them. Too large a number saturates.
int32_t ToInt(std::wstring_view text);

// Lists and building

// Appends the runs between separators, never an empty one. Gives the size of the list, but 0 for an empty text.
int Split(std::wstring_view text, std::vector<std::wstring>& items, wchar_t separator, bool keepSeparators = false);
int SplitA(std::string_view text, std::vector<std::string>& items, char separator, bool keepSeparators = false);

// As Split, at any unit of the set, or at whitespace when the set is empty. A token that cleaning empties is kept.
int Tokenize(std::wstring_view text, std::vector<std::wstring>& tokens, std::wstring_view separators,
             bool removePunctuation = false, bool collapseRepeats = false);

// False when memory runs out; what was appended stays.
bool AppendAll(std::vector<std::wstring>& destination, const std::vector<std::wstring>& source);

// Gives the index at which the text begins in the target.
size_t AppendWithSpace(std::wstring& target, std::wstring_view text);
void AssignIfEmpty(std::wstring& target, std::wstring_view value);

// The Levenshtein distance, ignoring case.
int EditDistance(std::wstring_view left, std::wstring_view right);

// Cleaning words

// In a text of five units or more: deletes each group of four digits that does not end the text, and makes a space of
// all that is not printable ASCII. Tells whether anything changed.
bool StripDigitRunsAndControls(std::wstring& text);

// The next four leave a text that is longer than this alone.
inline constexpr size_t kMaxCleanedLength = 3000;

// Keeps letters, digits, whitespace and "/"; or letters and digits only. Each gives the number of units removed.
int RemovePunctuation(std::wstring& text);
int RemoveNonAlphanumeric(std::wstring& text);

// Shrinks each run of one unit to that unit, except "oo", "ee" and a run that ends the text. Gives their number.
int CollapseRepeatedChars(std::wstring& text);

// RemovePunctuation, then CollapseRepeatedChars. Always gives 0.
int NormalizeWord(std::wstring& text);

// Drops a leading run of units up to U+0020, and makes one unit of every other: a space, or, unless only spaces are
// wanted, the tab, CR or LF that the run begins with.
std::wstring CollapseWhitespace(NullableText text, bool spacesOnly);

// Character references. Each decoder accepts numbers of its own kind.

// "&amp;", and references of 2 to 5 digits modulo 65,536. An "&" that comes of one may begin the next.
std::wstring DecodeHtmlEntities(std::string_view utf8);

// Percent escapes, as UnescapeUrl, then references from 1 to 65,535. An "&" that comes of one may begin the next.
std::wstring DecodeNumericEntities(std::wstring_view text);
std::wstring DecodeNumericEntities(std::string_view utf8);

// Decodes "&amp;" or a reference of 4 or 5 digits at the start of the text, or else widens one byte with its sign.
// Gives the number of bytes used.
size_t DecodeEntity(std::string_view text, wchar_t& unit);

// DecodeEntity over a whole text. False, with an empty result, when there is none.
bool DecodeEntitiesToWide(NullableNarrowText text, std::wstring& wide);

// Moves over the two units after the position in a zero-terminated text, and gives the byte that their hexadecimal
// digits spell.
wchar_t HexPairToChar(const wchar_t*& position);

} // namespace StringUtilities

inline std::wstring ToLowerCopy(NullableText text)
{
    return StringUtilities::ToLower(text);
}

// The first occurrence in any case; null when there is none, or when either text is null.
const wchar_t* FindNoCase(NullableText haystack, NullableText needle);

} // namespace hexpane
