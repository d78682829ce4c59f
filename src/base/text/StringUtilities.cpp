#include "base/text/StringUtilities.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/CodePage.h"
#include "base/platform/File.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <numeric>

namespace hexpane::StringUtilities {
namespace {

template <class Char>
std::basic_string_view<Char> BeforeFirstZero(std::basic_string_view<Char> text)
{
    return text.substr(0, text.find(Char{}));
}

// Text in ASCII, which nearly all of it is, needs no call into Windows.
template <class Result, class Char>
Result Convert(std::basic_string_view<Char> text, Result (*convert)(std::basic_string_view<Char>, CodePage))
{
    return Guarded(Result(), [&] {
        if (std::ranges::all_of(text, [](Char unit) { return static_cast<std::make_unsigned_t<Char>>(unit) < 0x80; }))
            return Result(text.begin(), text.end());

        Result result = convert(text, CodePage::Utf8);
        if (result.empty())
            Trace(Severity::Error, L"Cannot convert a text of length {}: error {}", text.size(), LastSystemError());
        return result;
    });
}

template <class Char>
int SplitAt(std::basic_string_view<Char> text, std::vector<std::basic_string<Char>>& items, Char separator,
            bool keepSeparators)
{
    if (text.empty())
        return 0;

    while (!text.empty()) {
        const bool atSeparator = text.front() == separator;
        const std::basic_string_view<Char> item = text.substr(0, atSeparator ? 1 : text.find(separator));
        if (!atSeparator || keepSeparators)
            items.emplace_back(item);
        text.remove_prefix(item.size());
    }
    return static_cast<int>(items.size());
}

} // namespace

bool IsAllDigits(NullableText text)
{
    return !text.empty() && std::ranges::all_of(text, IsDecimalDigit);
}

bool IsAllWhitespace(std::wstring_view text)
{
    return std::ranges::all_of(text, IsWhitespace);
}

int CountLeadingDigits(NullableText text)
{
    return static_cast<int>(std::ranges::find_if_not(text, IsAsciiDigit) - text.begin());
}

int CountChar(std::wstring_view text, wchar_t unit)
{
    return static_cast<int>(std::ranges::count(text, unit));
}

void MakeLower(std::span<wchar_t> text)
{
    for (wchar_t& unit : text)
        unit = AsciiToLower(unit);
}

std::wstring ToLower(NullableText text)
{
    std::wstring lower(text.begin(), text.end());
    MakeLower(lower);
    return lower;
}

std::string ToLower(NullableNarrowText text)
{
    std::string lower(text.begin(), text.end());
    for (char& byte : lower)
        byte = static_cast<char>(AsciiToLower(static_cast<unsigned char>(byte)));
    return lower;
}

std::wstring ToUpper(NullableText text)
{
    std::wstring upper(text.begin(), text.end());
    for (wchar_t& unit : upper)
        unit = AsciiToUpper(unit);
    return upper;
}

std::wstring ReplaceAll(std::wstring_view source, std::wstring_view search, std::wstring_view replacement)
{
    std::wstring result;
    result.reserve(source.size());
    for (size_t at; !search.empty() && (at = source.find(search)) != std::wstring_view::npos;) {
        result.append(source.substr(0, at)).append(replacement);
        source.remove_prefix(at + search.size());
    }
    result.append(source);
    return result;
}

std::wstring Utf8ToWide(NullableNarrowText text)
{
    return Convert(BeforeFirstZero(text), ToWide);
}

std::string WideToUtf8(NullableText text)
{
    return Convert(BeforeFirstZero(text), ToNarrow);
}

void Utf8ToWide(NullableNarrowText text, std::wstring& wide)
{
    wide = Utf8ToWide(text);
}

void WideToUtf8(NullableText text, std::string& narrow)
{
    narrow = WideToUtf8(text);
}

std::string IntToStringA(uint32_t value)
{
    return std::to_string(static_cast<int32_t>(value));
}

std::wstring IntToString(uint32_t value)
{
    const std::string digits = IntToStringA(value);
    return {digits.begin(), digits.end()};
}

std::wstring FloatToString(float value)
{
    // Unlike printf, this cannot be swayed by a locale that the host has set.
    constexpr int kDecimals = 6;
    char digits[64];
    const auto [end, error] =
        std::to_chars(digits, std::end(digits), double{value}, std::chars_format::fixed, kDecimals);
    return error == std::errc() ? std::wstring(digits, end) : L"0";
}

int32_t ToInt(std::wstring_view text)
{
    auto at = std::ranges::find_if_not(text, IsWhitespace);
    const bool negative = at != text.end() && *at == L'-';
    if (at != text.end() && (negative || *at == L'+'))
        ++at;

    const int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + negative;
    int64_t value = 0;
    for (; at != text.end() && IsAsciiDigit(*at); ++at)
        value = std::min(value * 10 + (*at - L'0'), limit);
    return static_cast<int32_t>(negative ? -value : value);
}

int Split(std::wstring_view text, std::vector<std::wstring>& items, wchar_t separator, bool keepSeparators)
{
    return SplitAt(text, items, separator, keepSeparators);
}

int SplitA(std::string_view text, std::vector<std::string>& items, char separator, bool keepSeparators)
{
    return SplitAt(text, items, separator, keepSeparators);
}

int Tokenize(std::wstring_view text, std::vector<std::wstring>& tokens, std::wstring_view separators,
             bool removePunctuation, bool collapseRepeats)
{
    if (text.empty())
        return 0;

    const auto isSeparator = [&](wchar_t unit) {
        return separators.empty() ? IsWhitespace(unit) : separators.find(unit) != std::wstring_view::npos;
    };
    for (auto at = text.begin(); (at = std::find_if_not(at, text.end(), isSeparator)) != text.end();) {
        const auto end = std::find_if(at, text.end(), isSeparator);
        std::wstring& token = tokens.emplace_back(at, end);
        if (removePunctuation)
            RemovePunctuation(token);
        if (collapseRepeats)
            CollapseRepeatedChars(token);
        at = end;
    }
    return static_cast<int>(tokens.size());
}

bool AppendAll(std::vector<std::wstring>& destination, const std::vector<std::wstring>& source)
{
    return Guarded([&] {
        // By index, because the two may be one list.
        for (size_t i = 0, count = source.size(); i < count; ++i)
            destination.push_back(source[i]);
    });
}

size_t AppendWithSpace(std::wstring& target, std::wstring_view text)
{
    if (!target.empty())
        target += L' ';
    const size_t start = target.size();
    target += text;
    return start;
}

void AssignIfEmpty(std::wstring& target, std::wstring_view value)
{
    if (target.empty())
        target = value;
}

int EditDistance(std::wstring_view left, std::wstring_view right)
{
    if (left.size() < right.size())
        std::swap(left, right);

    // One row of the table at a time, along the shorter text.
    std::vector<int> row(right.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (const wchar_t unit : left) {
        int diagonal = row[0]++;
        for (size_t i = 0; i < right.size(); ++i) {
            const int substitution = diagonal + (AsciiToLower(unit) != AsciiToLower(right[i]));
            diagonal = row[i + 1];
            row[i + 1] = std::min({row[i] + 1, diagonal + 1, substitution});
        }
    }
    return row.back();
}

} // namespace hexpane::StringUtilities
