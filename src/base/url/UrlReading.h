#pragma once

#include "base/platform/CharacterType.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// How a browser reads a URL as it is written: where its scheme, the slashes behind it, its credentials, host and port,
// and its path, query and fragment stand. Every part is a place in the text as written, so that whoever reads a part
// (the redaction of passwords, the reading of a page's references, the end of a proxy's authority) changes the text
// there and nowhere else. The folder lies below traces, which cut passwords from what they write.
//
// The browser drops the blanks and controls around a URL, and tabs and line breaks wherever they stand; these places
// take them for what they are, so a part may hold a tab that the browser would drop. In the schemes in which the host
// stands behind any number of slashes (http, https, ftp, ws, wss), "\" is "/".
namespace hexpane {

// Units [begin, end) of a text.
struct TextRange {
    size_t begin = 0;
    size_t end = 0;

    bool empty() const { return begin == end; }
    size_t size() const { return end - begin; }
    bool operator==(const TextRange&) const = default;
};

constexpr bool IsSchemeUnit(wchar_t unit)
{
    return IsAsciiLetter(unit) || IsAsciiDigit(unit) || unit == L'+' || unit == L'-' || unit == L'.';
}

constexpr bool IsSlash(wchar_t unit)
{
    return unit == L'/' || unit == L'\\';
}

// What the browser drops wherever it stands in a URL.
constexpr bool IsTabOrLineBreak(wchar_t unit)
{
    return unit == L'\t' || unit == L'\n' || unit == L'\r';
}

// What the browser drops around a URL.
constexpr bool IsBlankOrControl(wchar_t unit)
{
    return unit <= L' ';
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

enum class SchemeKind {
    None,    // the URL begins without one: a reference to the page's
    Special, // http, https, ftp, ws, wss
    File,
    Other,
};

// What the scheme in the range of the text reads as, skipping the units that the browser drops.
SchemeKind ReadSchemeKind(std::wstring_view text, TextRange range);

// The parts of one URL, as places in the text that was read.
struct UrlReading {
    TextRange url;    // what the browser reads: the blanks and controls around it left out
    TextRange scheme; // without its ":"; empty when the URL has none
    SchemeKind schemeKind = SchemeKind::None;
    TextRange slashes; // between the scheme's ":" (or the URL's start) and the authority or the path
    size_t slashCount = 0;
    std::optional<TextRange> authority; // credentials, host and port; none where the URL has no authority
    std::optional<TextRange> user;      // where credentials stand: up to the first ":" of them
    std::optional<TextRange> password;  // from that ":" up to the "@" that ends the credentials
    TextRange host;                     // empty where there is no authority
    std::optional<TextRange> port;      // behind its ":"
    // From the end of the authority, or of the slashes where there is none, up to the first "?" or "#"; empty when
    // only the authority was read.
    TextRange path;
    std::optional<TextRange> query;    // behind its "?"
    std::optional<TextRange> fragment; // behind its "#"

    // Whether "\" is "/" in the URL's path, and before its host.
    bool TakesBackslashForSlash() const { return schemeKind == SchemeKind::Special || schemeKind == SchemeKind::File; }
    // The password holds more than its ":".
    bool HasPassword() const { return password && password->size() > 1; }
};

// How far a URL is read.
enum class UrlExtent {
    Slashes,   // the scheme and the slashes: an authority, where there is one, is read as empty where it begins
    Authority, // up to the end of the authority: the cost stays with it
    Whole,     // path, query and fragment too
};

// Reads one URL from the text as the browser does on a page of the given scheme, or of an unknown one when it is
// empty, which is read as a web page. On a web page, a reference that begins with two or more slashes of either kind
// names a host, and so does a web scheme other than the page's behind any number of them; the page's own scheme
// before fewer than two is a path. File URLs have a host but no credentials; other schemes have an authority only
// behind "//". Linear in what it reads.
UrlReading ReadUrl(std::wstring_view text, std::wstring_view pageScheme = {}, UrlExtent extent = UrlExtent::Whole);

constexpr size_t kEscapeLength = 3;

// The byte that an escape at the position stands for ("%3A", "%3a"), or nothing when no escape stands there.
std::optional<uint8_t> EscapedByte(std::wstring_view text, size_t at);

struct EscapedCharacter {
    char32_t point;
    size_t escapes;
};

// The character that the escapes from the position on spell as one UTF-8 sequence, without an overlong form or a
// surrogate; nothing where they spell none.
std::optional<EscapedCharacter> ReadEscapedCharacter(std::wstring_view text, size_t at);

// A character in UTF-16.
template <class Text>
void AppendCodePoint(Text& text, char32_t point)
{
    constexpr char32_t kFirstSupplementary = 0x10000;
    constexpr int kSurrogateBits = 10;
    constexpr char32_t kSurrogateMask = 0x3FF;
    constexpr char32_t kFirstHighSurrogate = 0xD800;
    constexpr char32_t kFirstLowSurrogate = 0xDC00;
    if (point < kFirstSupplementary) {
        text.push_back(static_cast<wchar_t>(point));
        return;
    }
    point -= kFirstSupplementary;
    text.push_back(static_cast<wchar_t>(kFirstHighSurrogate + (point >> kSurrogateBits)));
    text.push_back(static_cast<wchar_t>(kFirstLowSurrogate + (point & kSurrogateMask)));
}

// The written units of a range without those that the browser drops.
template <class Output>
void AppendRead(std::wstring_view text, TextRange range, Output& output)
{
    for (size_t at = range.begin; at < range.end; ++at) {
        if (!IsTabOrLineBreak(text[at]))
            output.push_back(text[at]);
    }
}

} // namespace hexpane
