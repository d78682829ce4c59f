#pragma once

#include "base/url/UrlReading.h"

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
// credentials. In prose a user name ends no URL with a mark that a reader takes for punctuation between words (",",
// ";", "|", brackets, and the full-width and ideographic marks): "See http://a.test,bob:k@x.com" names a.test.
enum class UrlText {
    HoldsUrls,
    IsOneUrl,
};

// Where the passwords of the URLs in a text stand, each with the ":" before it and up to the "@" that ends the
// authority, in order. The browser's reading of each URL decides (ReadUrl): its own password; that of a URL carried in
// a value of its query, read as the browser reads a query value (escapes in either case, all or some characters
// escaped, "+" a blank, blanks in front dropped); and in its path and fragment, that of a URL with a scheme of its own
// ("/browse/https://u:p@h/"). Nothing else in a path is a URL: "http://a.test/x,//b:k@d.test" has no password. A text
// without a scheme or two slashes before its "a:b@c" holds no URL. Linear in the text.
std::vector<TextRange> FindUrlPasswords(std::wstring_view text, UrlText kind);

// How a URL that another carries is written there.
enum class CarriedUrl {
    AsWritten,
    AsQueryValue, // escapes decoded, "+" a blank
    EitherWay,    // both, for a text that one reader takes as it stands and another decodes
};

// Where the passwords of the URL that a part of a text carries stand, as FindUrlPasswords finds them, with one
// difference: a URL that names no scheme of its own is read with "http://" in front, as a web proxy reads its target
// ("gina:pw@pw.test/" is the user gina of pw.test). Blanks in front of it are dropped.
std::vector<TextRange> FindCarriedUrlPasswords(std::wstring_view text, TextRange part, CarriedUrl how);

// The text without the given ranges, which may come in any order and overlap.
std::wstring WithoutRanges(std::wstring_view text, std::span<const TextRange> ranges);

// A text that holds URLs, without their passwords: "see http://me:secret@a.test/ now" becomes
// "see http://me@a.test/ now". Nothing else changes. For a text that is one URL, see UrlWithoutPassword.
std::wstring WithoutPasswords(std::wstring_view text);

// The same in place. A text without an "@" is only read, so most cost no copy.
void RemovePasswords(std::wstring& text);

// Whether the text may hold a password at all: it has an "@", plain or percent-encoded.
bool MayHoldPassword(std::wstring_view text);

} // namespace hexpane
