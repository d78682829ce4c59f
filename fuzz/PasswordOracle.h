#pragma once

#include "base/url/UrlReading.h"

#include <string>
#include <string_view>

// Whether a reader finds a URL with a password in a text, asked slowly and plainly, without the finder that the
// module uses: the text is decoded again and again, and at every scheme in it the URL reader is asked what it reads
// from there on.
namespace hexpane::fuzz {

// One percent-decoding as a server makes it: the units that the browser drops go, "+" is a blank, and the bytes that
// escapes spell are read as UTF-8, each byte that makes no character as U+FFFD.
inline std::wstring DecodedOnce(std::wstring_view text)
{
    std::wstring decoded;
    std::string bytes;
    const auto flush = [&] {
        for (size_t at = 0; at < bytes.size();) {
            const auto lead = static_cast<unsigned char>(bytes[at]);
            const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
            char32_t point = length == 1 ? lead : lead & (0x7F >> length);
            bool valid = length != 0 && at + length <= bytes.size() && lead <= 0xF4;
            for (size_t i = 1; valid && i < length; ++i) {
                const auto next = static_cast<unsigned char>(bytes[at + i]);
                valid = (next & 0xC0) == 0x80;
                point = point << 6 | (next & 0x3F);
            }
            constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
            valid = valid && point >= kLeast[length] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
            if (!valid) {
                decoded += L'\uFFFD';
                ++at;
                continue;
            }
            AppendCodePoint(decoded, point);
            at += length;
        }
        bytes.clear();
    };
    for (size_t at = 0; at < text.size(); ++at) {
        const wchar_t unit = text[at];
        const auto hex = [](wchar_t digit) {
            return digit >= L'0' && digit <= L'9'   ? digit - L'0'
                   : digit >= L'a' && digit <= L'f' ? digit - L'a' + 10
                   : digit >= L'A' && digit <= L'F' ? digit - L'A' + 10
                                                    : -1;
        };
        if (unit == L'%' && at + 2 < text.size() && hex(text[at + 1]) >= 0 && hex(text[at + 2]) >= 0) {
            bytes += static_cast<char>(hex(text[at + 1]) * 16 + hex(text[at + 2]));
            at += 2;
            continue;
        }
        flush();
        if (unit == L'\t' || unit == L'\n' || unit == L'\r')
            continue;
        decoded += unit == L'+' ? L' ' : unit;
    }
    flush();
    return decoded;
}

// Every letter that begins a run of scheme units (in which the browser skips tabs and line breaks) begins a scheme.
inline bool BeginsScheme(std::wstring_view text, size_t at)
{
    if (!IsAsciiLetter(text[at]))
        return false;
    while (at > 0 && (IsSchemeUnit(text[at - 1]) || IsTabOrLineBreak(text[at - 1]))) {
        if (IsAsciiLetter(text[--at]))
            return false;
    }
    return true;
}

// A text that is one URL: read whole, and at every scheme, in it and in each of `decodings` decodings of it.
inline bool FindsPasswordInUrl(std::wstring text, int decodings, bool readWhole = true)
{
    for (int level = 0; level <= decodings; ++level) {
        if (readWhole && ReadUrl(text, {}, UrlExtent::Authority).HasPassword())
            return true;
        for (size_t at = 0; at < text.size(); ++at) {
            if (BeginsScheme(text, at) &&
                ReadUrl(std::wstring_view(text).substr(at), {}, UrlExtent::Authority).HasPassword())
                return true;
        }
        text = DecodedOnce(text);
    }
    return false;
}

// Prose: a URL spans what RFC 3986 admits in a URI, and a backslash.
inline bool FindsPasswordInProse(std::wstring_view text, int decodings)
{
    const auto admitted = [](wchar_t unit) {
        return unit > L' ' && unit < 0x7F && std::wstring_view(L"\"<>`{}|^").find(unit) == std::wstring_view::npos;
    };
    for (size_t at = 0; at < text.size();) {
        size_t end = at;
        while (end < text.size() && admitted(text[end]))
            ++end;
        if (end > at && FindsPasswordInUrl(std::wstring(text.substr(at, end - at)), decodings, false))
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace hexpane::fuzz
