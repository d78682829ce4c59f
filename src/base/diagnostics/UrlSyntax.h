#pragma once

#include "base/platform/CharacterType.h"

#include <algorithm>
#include <string_view>

// How a browser reads the beginning of a URL, as far as both the redaction of traces and the URL helpers of base/text
// need it. It stands here, below both, because traces may not use base/text.
namespace hexpane {

constexpr bool IsSchemeUnit(wchar_t unit)
{
    return IsAsciiLetter(unit) || IsAsciiDigit(unit) || unit == L'+' || unit == L'-' || unit == L'.';
}

constexpr bool IsSlash(wchar_t unit)
{
    return unit == L'/' || unit == L'\\';
}

// A scheme's name against a known one in lower case, in either case of ASCII.
constexpr bool IsSchemeNamed(std::wstring_view name, std::wstring_view lowerCase)
{
    return std::ranges::equal(name, lowerCase,
                              [](wchar_t found, wchar_t wanted) { return AsciiToLower(found) == wanted; });
}

// The schemes in which a browser takes "\" for "/" and finds the host behind any number of slashes of either kind,
// none too. File URLs are read with "\" for "/" as well, but have neither credentials nor such a host.
constexpr bool FindsHostBehindSlashes(std::wstring_view name)
{
    constexpr std::wstring_view kSchemes[] = {L"http", L"https", L"ftp", L"ws", L"wss"};
    return std::ranges::any_of(kSchemes, [&](std::wstring_view scheme) { return IsSchemeNamed(name, scheme); });
}

} // namespace hexpane
