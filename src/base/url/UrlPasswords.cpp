#include "base/url/UrlPasswords.h"

#include <algorithm>

namespace hexpane {
namespace {

constexpr size_t kNone = std::wstring_view::npos;

// A value decoded holds a URL whose own values are decoded once more, and so on; this many readings deep the search
// ends, so that its cost stays a small multiple of the text's length.
constexpr int kDeepestReading = 3;

constexpr wchar_t kReplacement = 0xFFFD;

// Where a URL in prose ends.
bool EndsUrlInText(wchar_t unit)
{
    return unit <= L' ' || unit == 0x7F || unit == L'"' || unit == L'\'' || unit == L'<' || unit == L'>';
}

// After these a run of slashes goes on a path or a port ("a/b//c", "a.test:80//c"), so it begins no authority.
bool ContinuesPath(wchar_t unit)
{
    return IsAsciiLetter(unit) || IsAsciiDigit(unit) || IsSlash(unit) ||
           std::wstring_view(L"-._~%:@]").find(unit) != kNone;
}

// Marks that a reader takes for punctuation between words, which no user name in prose holds: ASCII's, the CJK
// symbols and punctuation, and the full-width and half-width forms of ASCII's and of the ideographic ones.
bool IsWordPunctuation(wchar_t unit)
{
    constexpr std::wstring_view kAscii = L",;|()[]";
    return kAscii.find(unit) != kNone || (unit >= 0x3000 && unit <= 0x303F) || (unit >= 0xFF01 && unit <= 0xFF0F) ||
           (unit >= 0xFF1A && unit <= 0xFF20) || (unit >= 0xFF3B && unit <= 0xFF40) ||
           (unit >= 0xFF5B && unit <= 0xFF65);
}

// Whether a letter stands before the position in the run of scheme units that leads to it.
bool HasLetterBefore(std::wstring_view text, size_t tokenStart, size_t at)
{
    for (; at > tokenStart && IsSchemeUnit(text[at - 1]); --at) {
        if (IsAsciiLetter(text[at - 1]))
            return true;
    }
    return false;
}

// A text being read, and where each of its units stands in the text as written.
class MappedText {
public:
    explicit MappedText(std::wstring_view units, size_t offset = 0) : m_units(units), m_offset(offset) {}
    MappedText(std::wstring_view units, std::span<const size_t> origin) : m_units(units), m_origin(origin) {}

    std::wstring_view Units() const { return m_units; }

    // The written place of a unit, or of the end.
    size_t Written(size_t at) const { return m_origin.empty() ? m_offset + at : m_origin[at]; }

    MappedText Part(TextRange range) const
    {
        const std::wstring_view units = m_units.substr(range.begin, range.size());
        if (m_origin.empty())
            return MappedText(units, m_offset + range.begin);
        return MappedText(units, m_origin.subspan(range.begin, range.size() + 1));
    }

private:
    std::wstring_view m_units;
    std::span<const size_t> m_origin; // one more than the units; empty where they stand as written
    size_t m_offset = 0;
};

// A text decoded from a part of another, which it owns.
class DecodedText {
public:
    // Escapes decoded as UTF-8; an escape that is none, or bytes that make no character, are kept as they stand. The
    // units that the browser drops in a URL are dropped.
    DecodedText(const MappedText& written, bool plusIsBlank)
    {
        const std::wstring_view text = written.Units();
        m_units.reserve(text.size());
        m_origin.reserve(text.size() + 1);
        for (size_t at = 0; at < text.size();) {
            if (IsTabOrLineBreak(text[at])) {
                ++at;
                continue;
            }
            if (text[at] == L'%') {
                if (const size_t length = DecodeEscapes(text, at, written); length != 0) {
                    at += length;
                    continue;
                }
            }
            Add(plusIsBlank && text[at] == L'+' ? L' ' : text[at], written.Written(at));
            ++at;
        }
        m_origin.push_back(written.Written(text.size()));
    }

    MappedText View() const { return MappedText(m_units, m_origin); }

private:
    void Add(wchar_t unit, size_t origin)
    {
        m_units.push_back(unit);
        m_origin.push_back(origin);
    }

    // Decodes the escapes of one character, or of a byte that begins none; gives the units that they take, 0 when
    // the "%" begins no escape.
    size_t DecodeEscapes(std::wstring_view text, size_t at, const MappedText& written)
    {
        const size_t origin = written.Written(at);
        if (const std::optional<EscapedCharacter> escaped = ReadEscapedCharacter(text, at)) {
            const size_t units = m_units.size();
            AppendCodePoint(m_units, escaped->point);
            m_origin.resize(m_origin.size() + (m_units.size() - units), origin);
            return escaped->escapes * kEscapeLength;
        }
        if (!EscapedByte(text, at))
            return 0;
        Add(kReplacement, origin);
        return kEscapeLength;
    }

    std::wstring m_units;
    std::vector<size_t> m_origin;
};

// A target as a web proxy completes it: "http/" and "https/" in front are the schemes that a path cannot write, and a
// target without a scheme gets "http://".
class CompletedText {
public:
    explicit CompletedText(const MappedText& target)
    {
        const std::wstring_view units = target.Units();
        std::wstring_view scheme = L"http://";
        size_t kept = 0;
        for (const std::wstring_view written : {L"http/", L"https/"}) {
            if (units.starts_with(written)) {
                scheme = written == L"http/" ? L"http://" : L"https://";
                kept = written.size();
            }
        }
        m_units.reserve(scheme.size() + units.size() - kept);
        m_units.append(scheme).append(units.substr(kept));
        m_origin.assign(scheme.size(), target.Written(0));
        m_origin.reserve(m_units.size() + 1);
        for (size_t at = kept; at <= units.size(); ++at)
            m_origin.push_back(target.Written(at));
    }

    MappedText View() const { return MappedText(m_units, m_origin); }

private:
    std::wstring m_units;
    std::vector<size_t> m_origin;
};

class PasswordFinder {
public:
    std::vector<TextRange> Take() { return std::move(m_found); }

    // A text that is one URL, as the browser reads it.
    void InUrl(const MappedText& text, int depth)
    {
        const std::wstring_view units = text.Units();
        const UrlReading url = ReadUrl(units);
        if (url.HasPassword())
            Note(text, *url.password);
        InPath(text, url.path, url.TakesBackslashForSlash());
        if (url.query)
            InQuery(text, *url.query, depth);
        if (url.fragment)
            InPath(text, *url.fragment, false);
    }

    // A text that holds URLs among other words.
    void InProse(const MappedText& text, int depth, bool ampersandEnds)
    {
        const std::wstring_view units = text.Units();
        const auto endsUrl = [&](wchar_t unit) { return EndsUrlInText(unit) || (ampersandEnds && unit == L'&'); };
        size_t tokenStart = 0;
        size_t knownTokenEnd = 0; // every position of a token has the same end
        for (size_t at = 0; at < units.size();) {
            const wchar_t unit = units[at];
            if (endsUrl(unit)) {
                tokenStart = ++at;
                continue;
            }
            // An escape before a word ends what stands before it: "?u%3Dhttps%3A%2F%2F...". A scheme begins with a
            // letter, so in "+https://" it begins behind the "+".
            const bool startsWord = at == tokenStart || !IsSchemeUnit(units[at - 1]) ||
                                    (at >= tokenStart + 3 && units[at - 3] == L'%') ||
                                    (IsAsciiLetter(unit) && !HasLetterBefore(units, tokenStart, at));
            const bool startsScheme = IsAsciiLetter(unit) && startsWord;
            const bool startsSlashes = IsSlash(unit) && at + 1 < units.size() && IsSlash(units[at + 1]) &&
                                       (at == tokenStart || !ContinuesPath(units[at - 1]));
            if (!startsScheme && !startsSlashes) {
                ++at;
                continue;
            }

            if (knownTokenEnd <= at)
                knownTokenEnd = std::find_if(units.begin() + at, units.end(), endsUrl) - units.begin();
            size_t tokenEnd = knownTokenEnd;
            const size_t wordEnd =
                startsScheme ? std::find_if_not(units.begin() + at, units.end(), IsSchemeUnit) - units.begin() : at;
            if (startsScheme && EscapedByte(units, wordEnd) == L':') {
                // A URL written percent-encoded, as one that another's query carries, which ends at its "&".
                tokenEnd = std::min(units.substr(at, tokenEnd - at).find(L'&'), tokenEnd - at) + at;
                if (depth < kDeepestReading)
                    InUrl(DecodedText(text.Part({at, tokenEnd}), false).View(), depth + 1);
                at = tokenEnd;
                continue;
            }
            at = InProseUrl(text, {at, tokenEnd}, depth);
            if (startsScheme)
                at = std::max(at, wordEnd);
        }
    }

    // The URL that a part of a text carries, read as a proxy reads its target.
    void InCarried(const MappedText& text, CarriedUrl how)
    {
        if (how != CarriedUrl::AsQueryValue)
            InTarget(text);
        if (how != CarriedUrl::AsWritten)
            InTarget(DecodedText(text, true).View());
    }

private:
    void Note(const MappedText& text, TextRange range)
    {
        m_found.push_back({text.Written(range.begin), text.Written(range.end)});
    }

    // Reads a URL that begins a token of prose, and gives where the search goes on: behind the URL, or where a URL
    // without an authority leaves room for one. A mark of punctuation before the first ":" of the authority ends the
    // URL: a user name holds none, and neither does a host.
    size_t InProseUrl(const MappedText& text, TextRange token, int depth)
    {
        const std::wstring_view units = text.Units();
        const UrlReading start = ReadUrl(units.substr(token.begin, token.size()), {}, UrlExtent::Slashes);
        if (!start.authority)
            return token.begin + start.slashes.end;
        const auto mark = std::find_if(
            units.begin() + token.begin + start.authority->begin, units.begin() + token.end,
            [](wchar_t unit) { return IsWordPunctuation(unit) || std::wstring_view(L":/\\?#").find(unit) != kNone; });
        if (mark != units.begin() + token.end && IsWordPunctuation(*mark))
            token.end = static_cast<size_t>(mark - units.begin());
        InUrl(text.Part(token), depth);
        return token.end;
    }

    // In a path or a fragment only a URL with a scheme of its own is one, and of it only the authority is read: the
    // rest goes on the path that holds it. Where the path takes "\\" for "/", so does such a URL.
    void InPath(const MappedText& text, TextRange part, bool backslashIsSlash)
    {
        const std::wstring_view units = text.Units();
        for (size_t at = part.begin; at < part.end;) {
            if (!IsAsciiLetter(units[at]) || (at > part.begin && IsSchemeUnit(units[at - 1]))) {
                ++at;
                continue;
            }
            const size_t wordEnd =
                std::find_if_not(units.begin() + at, units.begin() + part.end, IsSchemeUnit) - units.begin();
            // A scheme needs a slash behind it here: "/notes/http:10:30@home" is no URL, and a file URL has no
            // credentials.
            const std::wstring_view scheme = units.substr(at, wordEnd - at);
            const bool special = FindsHostBehindSlashes(scheme);
            const wchar_t next = wordEnd + 1 < part.end ? units[wordEnd + 1] : L'\0';
            if (wordEnd + 1 >= part.end || units[wordEnd] != L':' || IsSchemeNamed(scheme, L"file") ||
                !(next == L'/' || (next == L'\\' && (special || backslashIsSlash)))) {
                at = wordEnd;
                continue;
            }
            // Behind another scheme, "\\" read as "/" makes two slashes that name a host, as on a web page.
            const size_t from = special || !backslashIsSlash ? at : wordEnd + 1;
            const UrlReading url = ReadUrl(units.substr(from, part.end - from), {}, UrlExtent::Authority);
            if (!url.authority) {
                at = wordEnd + 1;
                continue;
            }
            if (url.HasPassword())
                Note(text, {from + url.password->begin, from + url.password->end});
            at = from + url.authority->end;
        }
    }

    void InQuery(const MappedText& text, TextRange query, int depth)
    {
        const std::wstring_view units = text.Units();
        for (size_t begin = query.begin; begin <= query.end;) {
            const size_t end = std::min(units.substr(begin, query.end - begin).find(L'&'), query.end - begin) + begin;
            const std::wstring_view parameter = units.substr(begin, end - begin);
            const size_t equals = parameter.find(L'=');
            const size_t value = equals == kNone ? begin : begin + equals + 1;
            if (depth < kDeepestReading && MayHoldPassword(units.substr(value, end - value)))
                InValue(DecodedText(text.Part({value, end}), true).View(), depth + 1);
            begin = end + 1;
        }
    }

    // A value decoded is a URL when it begins with one, and else words that may hold URLs.
    void InValue(const MappedText& value, int depth)
    {
        const std::wstring_view units = value.Units();
        const size_t begin = std::ranges::find_if_not(units, IsBlankOrControl) - units.begin();
        const MappedText trimmed = value.Part({begin, units.size()});
        if (ReadUrl(trimmed.Units(), {}, UrlExtent::Authority).authority)
            InUrl(trimmed, depth);
        else
            InProse(trimmed, depth, true);
    }

    // A target that a query value carried may still hold the "+" that a proxy reads as a blank in front of it.
    void InTarget(const MappedText& target)
    {
        const std::wstring_view units = target.Units();
        const size_t begin =
            std::ranges::find_if_not(units, [](wchar_t unit) { return IsBlankOrControl(unit) || unit == L'+'; }) -
            units.begin();
        const MappedText trimmed = target.Part({begin, units.size()});
        const UrlReading url = ReadUrl(trimmed.Units(), {}, UrlExtent::Authority);
        if (url.authority && url.schemeKind != SchemeKind::None)
            InUrl(trimmed, 1);
        // A proxy that completes the scheme does so for every target that does not begin with "http://" or
        // "https://" as written: "http:u:pw@h" becomes "http://http:u:pw@h", which is read both ways.
        const std::wstring_view read = trimmed.Units();
        if (!read.starts_with(L"http://") && !read.starts_with(L"https://"))
            InUrl(CompletedText(trimmed).View(), 1);
    }

    std::vector<TextRange> m_found;
};

} // namespace

bool MayHoldPassword(std::wstring_view text)
{
    for (size_t at = text.find_first_of(L"@%"); at != kNone; at = text.find_first_of(L"@%", at + 1)) {
        if (text[at] == L'@' || (at + 2 < text.size() && text[at + 1] == L'4' && text[at + 2] == L'0'))
            return true;
    }
    return false;
}

std::vector<TextRange> FindUrlPasswords(std::wstring_view text, UrlText kind)
{
    if (!MayHoldPassword(text))
        return {};
    PasswordFinder finder;
    if (kind == UrlText::IsOneUrl)
        finder.InUrl(MappedText(text), 0);
    else
        finder.InProse(MappedText(text), 0, false);
    return finder.Take();
}

std::vector<TextRange> FindCarriedUrlPasswords(std::wstring_view text, TextRange part, CarriedUrl how)
{
    part.end = std::min(part.end, text.size());
    part.begin = std::min(part.begin, part.end);
    if (!MayHoldPassword(text.substr(part.begin, part.size())))
        return {};
    PasswordFinder finder;
    finder.InCarried(MappedText(text).Part(part), how);
    return finder.Take();
}

std::wstring WithoutRanges(std::wstring_view text, std::span<const TextRange> ranges)
{
    std::vector<TextRange> sorted(ranges.begin(), ranges.end());
    std::ranges::sort(sorted, {}, &TextRange::begin);
    std::wstring kept;
    size_t copied = 0;
    for (const TextRange& range : sorted) {
        const size_t end = std::min(range.end, text.size());
        if (range.begin > copied)
            kept += text.substr(copied, range.begin - copied);
        copied = std::max(copied, end);
    }
    if (copied < text.size())
        kept += text.substr(copied);
    return kept;
}

std::wstring WithoutPasswords(std::wstring_view text)
{
    return WithoutRanges(text, FindUrlPasswords(text, UrlText::HoldsUrls));
}

void RemovePasswords(std::wstring& text)
{
    if (const auto ranges = FindUrlPasswords(text, UrlText::HoldsUrls); !ranges.empty())
        text = WithoutRanges(text, ranges);
}

} // namespace hexpane
