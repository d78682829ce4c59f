/*
 * Runs one input through a set of text utilities and holds each result against a slow counterpart
 * or a property that it must have. The input is cut to a greatest size, then seen both as wide
 * text and as raw bytes, since some utilities take the one and some the other. The checks work on
 * copies or on a constant text, so none depends on what another did. Redaction is judged by the
 * password readers of the oracle, and its cuts are also checked one by one.
 */
#include "base/text/StringUtilities.h"
#include "base/text/Url.h"
#include "base/text/WordHashList.h"
#include "base/url/UrlPasswords.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/PasswordOracle.h"

#include <algorithm>

using namespace hexpane;
using namespace hexpane::fuzz;
using namespace hexpane::StringUtilities;

// The one-pass utilities must answer as these slow ones do, which edit the text and search it again.
namespace {

constexpr size_t kNone = std::wstring::npos;
// In bytes. The slow versions search the text again after an edit, so their time grows faster than
// the input.
constexpr size_t kMaxSize = 1024;

// Where the digits behind an "&#" end, if a ";" is there.
size_t EndOfNumber(const std::wstring& text, size_t ampersand)
{
    const size_t end = text.find_first_not_of(L"0123456789", ampersand + 2);
    // "&#;" has an end too, though no digits, so callers must judge the number themselves.
    return end != kNone && text[ampersand + 1] == L'#' && text[end] == L';' ? end : kNone;
}

// The start moves on by one unit a pass, not past the match, so an ampersand further in may be
// decoded again: "x&amp;amp;" ends as "x&", but "&amp;amp;" as "&amp;".
std::wstring SlowDecodeHtml(std::wstring text)
{
    for (size_t start = 0, at; (at = text.find(L'&', start)) != kNone && text.size() - at >= 5; ++start) {
        // A number needs two to five digits and seven units from the ampersand on, so "&#65;" at
        // the very end stays. Five digits may wrap: 65601 gives 65, "A".
        const size_t end = EndOfNumber(text, at);
        if (text.compare(at, 5, L"&amp;") == 0)
            text.erase(at + 1, 4);
        else if (text.size() - at >= 7 && end != kNone && end - at - 2 >= 2 && end - at - 2 <= 5)
            text.replace(at, end + 1 - at, 1, ToInt(&text[at + 2]) % 65536);
    }
    return text;
}

std::wstring SlowDecodeNumeric(std::wstring text)
{
    text = UnescapeUrl(text).value_or(text);
    // After a replacement the position stays, so a decoded "&" can begin the next number:
    // "&#38;#65;" becomes "&#65;", then "A".
    for (size_t at = 0; (at = text.find(L"&#", at)) != kNone && at + 4 < text.size();) {
        const size_t end = EndOfNumber(text, at);
        const int value = end == kNone ? 0 : ToInt(&text[at + 2]);
        if (value >= 1 && value <= 65535)
            text.replace(at, end + 1 - at, 1, value);
        else
            ++at;
    }
    return text;
}

std::wstring SlowStripDigits(std::wstring text)
{
    if (text.size() <= 4)
        return text;
    // Four digits go only while a unit follows them: "12345" leaves "5", but "x1234" stays whole.
    for (size_t at = 0; at + 4 < text.size();) {
        if (IsAllDigits(text.substr(at, 4)))
            text.erase(at, 4);
        else
            ++at;
    }
    std::ranges::replace_if(text, [](wchar_t unit) { return unit < 0x20 || unit > 0x7E; }, L' ');
    return text;
}

// Too long a run shrinks to one unit, not to the longest allowed: "oo" may stay, but "gooogle"
// becomes "gogle". A run that reaches the end of the text is kept.
std::wstring SlowCollapse(std::wstring text)
{
    for (size_t start = 0, end; start < text.size() && (end = text.find_first_not_of(text[start], start)) != kNone;) {
        if (end - start > (text[start] == L'o' || text[start] == L'e' ? 2U : 1U)) {
            text.erase(start + 1, end - start - 1);
            end = 0;
        }
        start = end;
    }
    return text;
}

template <class Clean>
std::wstring Cleaned(std::wstring text, Clean clean)
{
    clean(text);
    return text;
}

void CheckSearch(const std::wstring& text)
{
    // Without a "|" the whole text is the needle and the haystack is empty. Otherwise the "|"
    // stays in the haystack: "ab|xAB" must be found at index 2.
    const size_t split = std::min(text.find(L'|'), text.size());
    const std::wstring needle = text.substr(0, split);
    const std::wstring haystack = text.substr(split);
    const size_t expected = ToLower(haystack).find(ToLower(needle));
    Require(FindNoCase(haystack, needle) == (expected == kNone ? nullptr : &haystack[expected]));
}

// The tokens are in order, and cover all but the separators.
void CheckTokens(const std::wstring& text)
{
    WordHashList list(text.size() + 2);
    uint32_t lineBreaks = 0;
    uint32_t words = 0;
    HashWords(text, list, lineBreaks, words, true);
    Require(list.Entries().back() == WordEntry{});

    std::wstring covered;
    size_t end = 0;
    for (const WordEntry& token : list.Entries().first(list.Count() - 1)) {
        Require(token.position >= end && token.length >= 1 && token.length <= 16);
        covered += text.substr(token.position, token.length);
        end = token.position + token.length;
    }
    // Joined tokens must equal the text without its separators, so a word of 20 units needs at
    // least two tokens.
    std::wstring visible = text;
    std::erase_if(visible, [](wchar_t unit) { return unit <= L' '; });
    Require(covered == visible);
}

// A redaction cuts only where a reader finds a password, and leaves none that a reader finds. Each cut takes a password
// with the ":" before it, plain or escaped, and stops before the "@" that ends it.
void CheckRedaction(const std::wstring& text)
{
    for (const UrlText kind : {UrlText::HoldsUrls, UrlText::IsOneUrl}) {
        const bool inProse = kind == UrlText::HoldsUrls;
        const auto finds = [&](std::wstring_view read) {
            return inProse ? FindsPasswordInProse(read, kMostDecodings)
                           : FindsPasswordInUrl(std::wstring(read), kMostDecodings);
        };
        const std::wstring shown = inProse ? WithoutPasswords(text) : UrlWithoutPassword(text);
        Require(!finds(shown));
        // An unchanged text passes here; a changed one must have held a password.
        Require(shown == text || finds(text));

        const auto isPlainOrEscaped = [&](size_t at, wchar_t plain) {
            return at < text.size() && (text[at] == plain || text[at] == L'%');
        };
        size_t end = 0;
        for (const TextRange& range : FindUrlPasswords(text, kind)) {
            // Ranges are never empty and never overlap, though one may begin where the last ended.
            Require(end <= range.begin && range.begin < range.end);
            Require(isPlainOrEscaped(range.begin, L':') && isPlainOrEscaped(range.end, L'@'));
            end = range.end;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size = std::min(size, kMaxSize);
    const std::wstring text = AsText({data, size});
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    Require(DecodeHtmlEntities(bytes) == SlowDecodeHtml(Utf8ToWide(bytes)));
    Require(DecodeNumericEntities(text) == SlowDecodeNumeric(text));
    Require(Cleaned(text, StripDigitRunsAndControls) == SlowStripDigits(text));
    Require(Cleaned(text, CollapseRepeatedChars) == SlowCollapse(text));
    CheckSearch(text);
    CheckTokens(text);
    CheckRedaction(text);

    // Collapsing a second time must change nothing.
    const std::wstring collapsed = CollapseWhitespace(text, false);
    Require(CollapseWhitespace(collapsed, false) == collapsed);

    std::wstring wide;
    DecodeEntitiesToWide(bytes, wide);
    Require(wide.size() <= size);

    std::vector<std::wstring> tokens;
    Tokenize(text, tokens, L"", true, true);
    Require(std::ranges::all_of(tokens,
                                [](const std::wstring& token) { return std::ranges::none_of(token, IsWhitespace); }));
    return 0;
}
