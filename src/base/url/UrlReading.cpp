#include "base/url/UrlReading.h"

#include <array>

namespace hexpane {
namespace {

// The longest name of a scheme that is told apart from the others.
constexpr size_t kLongestKnownScheme = 5;

// A scheme's name as the browser reads it, against a name in any case; both may hold what the browser drops.
bool SameScheme(std::wstring_view text, TextRange range, std::wstring_view other)
{
    size_t at = range.begin;
    for (const wchar_t unit : other) {
        if (IsTabOrLineBreak(unit))
            continue;
        while (at < range.end && IsTabOrLineBreak(text[at]))
            ++at;
        if (at == range.end || AsciiToLower(text[at]) != AsciiToLower(unit))
            return false;
        ++at;
    }
    while (at < range.end && IsTabOrLineBreak(text[at]))
        ++at;
    return at == range.end;
}

class Reader {
public:
    Reader(std::wstring_view text, TextRange url) : m_text(text), m_end(url.end) {}

    // The next unit that the browser reads, from the position on; the end when there is none.
    size_t Skip(size_t at) const
    {
        while (at < m_end && IsTabOrLineBreak(m_text[at]))
            ++at;
        return at;
    }

    // Where the scheme's ":" stands, when the URL begins with a scheme.
    std::optional<size_t> SchemeColon(size_t begin) const
    {
        size_t at = Skip(begin);
        if (at == m_end || !IsAsciiLetter(m_text[at]))
            return std::nullopt;
        while ((at = Skip(at)) < m_end && IsSchemeUnit(m_text[at]))
            ++at;
        return at < m_end && m_text[at] == L':' ? std::optional(at) : std::nullopt;
    }

    // Moves past at most `most` slashes, counting them.
    size_t TakeSlashes(size_t at, bool backslashToo, size_t most, size_t& count) const
    {
        count = 0;
        for (at = Skip(at); count < most && at < m_end && IsSlashHere(at, backslashToo); at = Skip(at + 1))
            ++count;
        return at;
    }

    // The first of the units that ends a part, from the position on; the end when there is none.
    template <class Ends>
    size_t FindEnd(size_t at, Ends ends) const
    {
        while (at < m_end && !ends(m_text[at]))
            ++at;
        return at;
    }

    size_t End() const { return m_end; }

private:
    bool IsSlashHere(size_t at, bool backslashToo) const
    {
        return m_text[at] == L'/' || (backslashToo && m_text[at] == L'\\');
    }

    std::wstring_view m_text;
    size_t m_end;
};

TextRange ReadUnits(std::wstring_view text)
{
    const size_t begin = std::ranges::find_if_not(text, IsBlankOrControl) - text.begin();
    size_t end = text.size();
    while (end > begin && IsBlankOrControl(text[end - 1]))
        --end;
    return {begin, end};
}

void ReadAuthority(std::wstring_view text, const Reader& reader, size_t begin, bool backslashToo, bool credentials,
                   UrlReading& url)
{
    const size_t end = reader.FindEnd(begin, [&](wchar_t unit) {
        return unit == L'/' || unit == L'?' || unit == L'#' || (backslashToo && unit == L'\\');
    });
    url.authority = TextRange{begin, end};

    size_t hostBegin = begin;
    if (credentials) {
        if (const size_t at = text.substr(begin, end - begin).rfind(L'@'); at != std::wstring_view::npos) {
            const size_t lastAt = begin + at;
            const size_t colon = std::min(text.substr(begin, at).find(L':'), at) + begin;
            url.user = TextRange{begin, colon};
            if (colon < lastAt)
                url.password = TextRange{colon, lastAt};
            hostBegin = lastAt + 1;
        }
    }

    // A file URL names a host without a port as well.
    if (!credentials) {
        url.host = {hostBegin, end};
        return;
    }
    size_t portSearch = hostBegin;
    if (const size_t first = reader.Skip(hostBegin); first < end && text[first] == L'[')
        portSearch = std::min(text.substr(first, end - first).find(L']'), end - first) + first;
    const size_t colon = std::min(text.substr(portSearch, end - portSearch).find(L':'), end - portSearch) + portSearch;
    url.host = {hostBegin, colon};
    if (colon < end)
        url.port = TextRange{colon + 1, end};
}

void ReadRest(std::wstring_view text, const Reader& reader, size_t begin, UrlReading& url)
{
    const size_t pathEnd = reader.FindEnd(begin, [](wchar_t unit) { return unit == L'?' || unit == L'#'; });
    url.path = {begin, pathEnd};
    size_t at = pathEnd;
    if (at < reader.End() && text[at] == L'?') {
        const size_t queryEnd = reader.FindEnd(at + 1, [](wchar_t unit) { return unit == L'#'; });
        url.query = TextRange{at + 1, queryEnd};
        at = queryEnd;
    }
    if (at < reader.End())
        url.fragment = TextRange{at + 1, reader.End()};
}

} // namespace

SchemeKind ReadSchemeKind(std::wstring_view text, TextRange range)
{
    wchar_t name[kLongestKnownScheme];
    size_t length = 0;
    for (size_t at = range.begin; at < range.end; ++at) {
        if (IsTabOrLineBreak(text[at]))
            continue;
        if (length == kLongestKnownScheme)
            return SchemeKind::Other;
        name[length++] = text[at];
    }
    const std::wstring_view read(name, length);
    if (FindsHostBehindSlashes(read))
        return SchemeKind::Special;
    return IsSchemeNamed(read, L"file") ? SchemeKind::File : SchemeKind::Other;
}

UrlReading ReadUrl(std::wstring_view text, std::wstring_view pageScheme, UrlExtent extent)
{
    UrlReading url;
    url.url = ReadUnits(text);
    const Reader reader(text, url.url);

    // A page of an unknown scheme is read as a web page.
    const SchemeKind page =
        pageScheme.empty() ? SchemeKind::Special : ReadSchemeKind(pageScheme, {0, pageScheme.size()});
    size_t at = url.url.begin;
    if (const std::optional<size_t> colon = reader.SchemeColon(at)) {
        url.scheme = {reader.Skip(at), *colon};
        url.schemeKind = ReadSchemeKind(text, url.scheme);
        at = *colon + 1;
    }

    const bool backslashToo = url.schemeKind == SchemeKind::None
                                  ? page == SchemeKind::Special || page == SchemeKind::File
                                  : url.TakesBackslashForSlash();
    const SchemeKind reading = url.schemeKind == SchemeKind::None ? page : url.schemeKind;
    const size_t slashesBegin = at;
    bool hasAuthority = false;
    switch (reading) {
    case SchemeKind::Special:
        at = reader.TakeSlashes(at, true, SIZE_MAX, url.slashCount);
        // The page's own scheme before fewer than two slashes is dropped: what follows is a path.
        hasAuthority = url.schemeKind == SchemeKind::None
                           ? url.slashCount >= 2
                           : url.slashCount >= 2 || pageScheme.empty() || !SameScheme(text, url.scheme, pageScheme);
        break;
    case SchemeKind::File:
    case SchemeKind::Other:
        at = reader.TakeSlashes(at, backslashToo, 2, url.slashCount);
        hasAuthority = url.slashCount == 2;
        break;
    case SchemeKind::None:
        break;
    }
    url.slashes = {slashesBegin, at};

    if (hasAuthority && extent == UrlExtent::Slashes) {
        url.authority = TextRange{at, at};
        url.host = {at, at};
        url.path = {at, at};
        return url;
    }
    if (hasAuthority) {
        ReadAuthority(text, reader, at, backslashToo, reading != SchemeKind::File, url);
        at = url.authority->end;
    } else {
        // Without an authority the slashes begin the path.
        at = slashesBegin;
    }
    url.path = {at, at};
    if (extent == UrlExtent::Whole)
        ReadRest(text, reader, at, url);
    return url;
}

std::optional<uint8_t> EscapedByte(std::wstring_view text, size_t at)
{
    if (at >= text.size() || text.size() - at < kEscapeLength || text[at] != L'%')
        return std::nullopt;
    const int high = HexDigitValue(text[at + 1]);
    const int low = HexDigitValue(text[at + 2]);
    if (high < 0 || low < 0)
        return std::nullopt;
    return static_cast<uint8_t>(high << 4 | low);
}

std::optional<EscapedCharacter> ReadEscapedCharacter(std::wstring_view text, size_t at)
{
    constexpr uint8_t kFirstLeadOfTwo = 0xC2;
    constexpr uint8_t kFirstLeadOfThree = 0xE0;
    constexpr uint8_t kFirstLeadOfFour = 0xF0;
    constexpr uint8_t kLastLead = 0xF4;
    constexpr uint8_t kContinuationMask = 0xC0;
    constexpr uint8_t kContinuation = 0x80;
    constexpr uint8_t kPayloadMask = 0x3F;
    constexpr int kContinuationBits = 6;
    constexpr char32_t kLastAscii = 0x7F;
    constexpr char32_t kFirstSurrogate = 0xD800;
    constexpr char32_t kLastSurrogate = 0xDFFF;
    constexpr char32_t kLastCodePoint = 0x10FFFF;
    constexpr std::array<char32_t, 5> kLeastOfLength = {0, 0, 0x80, 0x800, 0x10000};

    const std::optional<uint8_t> lead = EscapedByte(text, at);
    if (!lead)
        return std::nullopt;
    if (*lead <= kLastAscii)
        return EscapedCharacter{*lead, 1};
    if (*lead < kFirstLeadOfTwo || *lead > kLastLead)
        return std::nullopt;

    const size_t length = *lead >= kFirstLeadOfFour ? 4 : *lead >= kFirstLeadOfThree ? 3 : 2;
    char32_t point = *lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const std::optional<uint8_t> next = EscapedByte(text, at + i * kEscapeLength);
        if (!next || (*next & kContinuationMask) != kContinuation)
            return std::nullopt;
        point = point << kContinuationBits | (*next & kPayloadMask);
    }
    if (point < kLeastOfLength[length] || point > kLastCodePoint ||
        (point >= kFirstSurrogate && point <= kLastSurrogate))
        return std::nullopt;
    return EscapedCharacter{point, length};
}

} // namespace hexpane
