#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

// What a text is to the redaction.
//
// A text that is one URL (a link, a form action, a page URL) runs to its end: a blank, a quote or a "<" in it belongs
// to the URL, as the browser takes "https://me:se cret@a.test/" for a password "se%20cret". A text that holds URLs
// (page text, HTML, a label, a title, a trace line) is prose around them, so there a URL ends at a blank, a control,
// a quote, "<" or ">": otherwise "Visit https://a.test now. Contact: bob@x.com" would lose "//a.test now. Contact:" as
// credentials.
enum class UrlText {
    HoldsUrls,
    IsOneUrl,
};

// Units [begin, end) of a text.
struct TextRange {
    size_t begin = 0;
    size_t end = 0;

    bool operator==(const TextRange&) const = default;
};

// Where the passwords of the URLs in a text stand, each with the ":" before it and up to the "@" that ends the
// authority, in order. A URL begins with a scheme, or with two or more slashes where no path can go on; one may stand
// in the query of another, also percent-encoded ("?u=https%3A%2F%2Fme%3Asecret%40a.test"). An "@" in a path or a
// query ends no authority, and a text without a scheme or slashes before its "a:b@c" holds no URL. Linear in the text.
std::vector<TextRange> FindUrlPasswords(std::wstring_view text, UrlText kind);

// The text without the given ranges, which are in order and do not overlap.
std::wstring WithoutRanges(std::wstring_view text, std::span<const TextRange> ranges);

// A text that holds URLs, without their passwords: "see http://me:secret@a.test/ now" becomes
// "see http://me@a.test/ now". Nothing else changes. For a text that is one URL, see UrlWithoutPassword.
std::wstring WithoutPasswords(std::wstring_view text);

// The same in place. A text without an "@" is only read, so most cost no copy.
void RemovePasswords(std::wstring& text);

// Whether the text may hold a password at all: it has an "@", plain or percent-encoded.
bool MayHoldPassword(std::wstring_view text);

} // namespace hexpane
