#pragma once

#include "base/url/MappedText.h"
#include "base/url/UrlReading.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The finding of the passwords of URLs, in a text that is one URL and in prose, by one rule: a password is cut wherever
// a reader can find a URL with credentials.
//
// In a text that is one URL (a page URL, a reference, a URL in a request or a result):
//   - the URL itself, as the browser reads it (ReadUrl), a reference that begins with "//" included;
//   - every URL that begins with a scheme anywhere in it, in its path, query or fragment, in a parameter's name or
//     value, read as the browser would read it if it were handed over alone: a scheme at any letter, up to its ":";
//     http, https, ftp, ws and wss behind any number of slashes of either kind, none too ("https:u:p@h"); file without
//     credentials; any other behind "//". Raw nesting of any depth is so read in one pass;
//   - the same in each successive percent-decoding of the text, "+" read as a blank, up to kMostDecodings of them or
//     until one changes nothing. A URL nested deeper keeps its password.
// Where none of these readings finds a password nothing is cut: "http://a.test/x,//b:k@d.test" names no second URL.
//
// In prose (page text, HTML, script text, a title, a label, the words of a trace line) a URL begins at its scheme and
// ends before the first character that RFC 3986 admits in no URI: a blank or a control, a character beyond ASCII, or
// one of " < > ` { } | ^. A backslash belongs to it ("https:\/\/" in script text), and so do ' ( ) , ; which may stand
// in credentials. Within what it spans, the rule for one URL applies, from its scheme on.
//
// A password is cut with the ":" before it, up to the "@" that ends the credentials, so the user name stays and
// "http://bank.test@evil.test/" is still seen for what it is; an empty password is none. The cost is linear in the text
// times the decodings.
namespace hexpane {

inline constexpr int kMostDecodings = 8;

// A cut may take out what ended a URL at some decoding ("%3F" for "?"), so that what stood around it joins into
// credentials that no reading found before. What is left is read again, this many times at most; a text that still
// holds a password then loses everything from that password on.
inline constexpr int kMostReadings = 4;

enum class UrlText {
    IsOneUrl,
    HoldsUrls,
};

// Where the passwords stand, in order and apart.
std::vector<TextRange> FindUrlPasswords(std::wstring_view text, UrlText kind);

// Where the given search finds passwords in the text, read again as kMostReadings says.
using PasswordSearch = std::function<std::vector<TextRange>(std::wstring_view text)>;
std::vector<TextRange> FindUntilNoneIsLeft(std::wstring_view text, const PasswordSearch& search);

// The same for a text read from another, such as a proxy's target with the scheme that the proxy completes: the places
// are those in the text that it was read from.
std::vector<TextRange> FindUrlPasswords(const MappedText& text, UrlText kind);

// The text without the given ranges, which may come in any order and overlap.
std::wstring WithoutRanges(std::wstring_view text, std::span<const TextRange> ranges);

// A text that is one URL without its passwords: " ht\ttps://me:se\ncret@a.test" loses ":se\ncret". Every other unit
// stays as it is.
std::wstring UrlWithoutPassword(std::wstring_view url);
void RemoveUrlPassword(std::wstring& url);

// Prose without the passwords of its URLs: "see http://me:secret@a.test/ now" becomes "see http://me@a.test/ now".
std::wstring WithoutPasswords(std::wstring_view text);
void RemovePasswords(std::wstring& text);

// Whether any reading may find a password: the text holds an "@", or an escape that decodes to one at some depth
// ("%40", "%2540", ...), which needs a "%" and a "4". A text that may not is only read, so most cost no copy.
bool MayHoldPassword(std::wstring_view text);

} // namespace hexpane
