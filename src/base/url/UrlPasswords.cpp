#include "base/url/UrlPasswords.h"

#include <algorithm>

namespace hexpane {
namespace {

constexpr size_t kNone = std::wstring_view::npos;

// What ends a URL in prose: whatever RFC 3986 admits in no URI, but the backslash, which script text writes before
// every slash.
bool EndsUrlInProse(wchar_t unit)
{
    return unit <= L' ' || unit >= 0x7F || std::wstring_view(L"\"<>`{}|^").find(unit) != kNone;
}

enum class Authority {
    BehindAnySlashes, // http, https, ftp, ws, wss
    BehindTwoSlashes, // any other scheme but file, which has no credentials
};

// What the scheme that ends at a ":" reads as. It begins at the first letter of the run of scheme units before the ":",
// in which the browser skips tabs and line breaks; a run without a letter makes none.
std::optional<Authority> SchemeEndingAt(std::wstring_view units, size_t colon)
{
    size_t runBegin = colon;
    while (runBegin > 0 && (IsSchemeUnit(units[runBegin - 1]) || IsTabOrLineBreak(units[runBegin - 1])))
        --runBegin;
    size_t at = runBegin;
    while (at < colon && !IsAsciiLetter(units[at]))
        ++at;
    if (at == colon)
        return std::nullopt;

    switch (ReadSchemeKind(units, {at, colon})) {
    case SchemeKind::Special:
        return Authority::BehindAnySlashes;
    case SchemeKind::Other:
        return Authority::BehindTwoSlashes;
    case SchemeKind::File:
    case SchemeKind::None:
        break;
    }
    return std::nullopt;
}

size_t SkipTabsAndLineBreaks(std::wstring_view units, size_t at)
{
    while (at < units.size() && IsTabOrLineBreak(units[at]))
        ++at;
    return at;
}

// In order, and apart.
std::vector<TextRange> Merged(std::vector<TextRange> ranges)
{
    std::ranges::sort(ranges, {}, &TextRange::begin);
    std::vector<TextRange> merged;
    for (const TextRange& range : ranges) {
        if (!merged.empty() && range.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, range.end);
        else
            merged.push_back(range);
    }
    return merged;
}

// The pieces of a text of that size that the ranges leave, in order.
std::vector<TextRange> KeptPieces(size_t size, std::vector<TextRange> ranges)
{
    std::vector<TextRange> pieces;
    size_t kept = 0;
    for (const TextRange& range : Merged(std::move(ranges))) {
        if (range.begin > kept && kept < size)
            pieces.push_back({kept, std::min(range.begin, size)});
        kept = std::max(kept, range.end);
    }
    if (kept < size)
        pieces.push_back({kept, size});
    return pieces;
}

std::wstring Joined(std::wstring_view text, std::span<const TextRange> pieces)
{
    std::wstring joined;
    for (const TextRange& piece : pieces)
        joined += text.substr(piece.begin, piece.size());
    return joined;
}

class PasswordFinder {
public:
    std::vector<TextRange> Take() { return Merged(std::move(m_found)); }

    // A text that is one URL, or a run of prose that a URL may span, and the texts that decoding it makes.
    void InUrl(MappedText text, bool readAsWhole)
    {
        for (int decodings = 0;; ++decodings) {
            if (!MayHoldPassword(text.Units()))
                return;
            if (text.Units().find(L'@') != kNone) {
                if (readAsWhole)
                    InWhole(text);
                AtSchemes(text, Authority::BehindAnySlashes);
                AtSchemes(text, Authority::BehindTwoSlashes);
            }
            if (decodings == kMostDecodings || !text.CanBeDecoded(true))
                return;
            text = text.Decoded(true);
        }
    }

private:
    void Note(const MappedText& text, size_t colon, size_t at)
    {
        // An empty password is no secret.
        if (at > colon + 1)
            m_found.push_back(text.Place(TextRange{colon, at}));
    }

    void InWhole(const MappedText& text)
    {
        const UrlReading url = ReadUrl(text.Units());
        if (url.HasPassword())
            Note(text, url.password->begin, url.password->end);
    }

    // The URLs that begin at every scheme of the text that reads its authority so, each as ReadUrl reads it from its
    // scheme on: one pass over the text. An authority is a segment between the units that end one; its credentials
    // end at its last "@", and its password begins at its first ":". Behind any slashes the segment after them is the
    // authority; without a slash it is the rest of the segment that holds the scheme. Of several schemes that read
    // the same segment so, the first takes the most.
    void AtSchemes(const MappedText& text, Authority kind)
    {
        const std::wstring_view units = text.Units();
        const bool anySlashes = kind == Authority::BehindAnySlashes;
        const auto endsAuthority = [&](wchar_t unit) {
            return unit == L'/' || unit == L'?' || unit == L'#' || (anySlashes && unit == L'\\');
        };

        size_t authorityBegin = kNone; // of the URL whose slashes lead to it
        bool segmentIsAuthority = false;
        size_t firstColon = kNone; // in the segment, once it is an authority
        size_t lastAt = kNone;
        size_t schemeInSegment = kNone; // the first that reads the rest of this segment
        size_t colonBehindScheme = kNone;
        const auto endSegment = [&] {
            if (lastAt != kNone) {
                if (segmentIsAuthority && firstColon < lastAt)
                    Note(text, firstColon, lastAt);
                if (colonBehindScheme < lastAt)
                    Note(text, colonBehindScheme, lastAt);
            }
            segmentIsAuthority = false;
            firstColon = lastAt = schemeInSegment = colonBehindScheme = kNone;
        };

        for (size_t at = 0; at < units.size(); ++at) {
            if (at == authorityBegin)
                segmentIsAuthority = true;
            const wchar_t unit = units[at];
            if (endsAuthority(unit)) {
                endSegment();
                continue;
            }
            if (unit == L'@')
                lastAt = at;
            if (unit != L':')
                continue;
            if (segmentIsAuthority && firstColon == kNone)
                firstColon = at;
            if (schemeInSegment != kNone && colonBehindScheme == kNone)
                colonBehindScheme = at;
            if (SchemeEndingAt(units, at) != kind)
                continue;

            size_t next = SkipTabsAndLineBreaks(units, at + 1);
            if (anySlashes) {
                if (next < units.size() && IsSlash(units[next])) {
                    while (next < units.size() && (IsSlash(units[next]) || IsTabOrLineBreak(units[next])))
                        ++next;
                    if (next < units.size() && !endsAuthority(units[next]))
                        authorityBegin = next;
                } else if (schemeInSegment == kNone) {
                    schemeInSegment = at;
                }
                continue;
            }
            for (int slash = 0; slash < 2 && next < units.size() && units[next] == L'/'; ++slash) {
                next = SkipTabsAndLineBreaks(units, next + 1);
                if (slash == 1 && next < units.size() && !endsAuthority(units[next]))
                    authorityBegin = next;
            }
        }
        endSegment();
    }

    std::vector<TextRange> m_found;
};

} // namespace

std::vector<TextRange> FindUrlPasswords(const MappedText& text, UrlText kind)
{
    PasswordFinder finder;
    if (kind == UrlText::IsOneUrl) {
        finder.InUrl(text, true);
        return finder.Take();
    }
    const std::wstring_view units = text.Units();
    for (size_t at = 0; at < units.size();) {
        if (EndsUrlInProse(units[at])) {
            ++at;
            continue;
        }
        const size_t end = std::find_if(units.begin() + at, units.end(), EndsUrlInProse) - units.begin();
        finder.InUrl(text.Part({at, end}), false);
        at = end;
    }
    return finder.Take();
}

std::vector<TextRange> FindUrlPasswords(std::wstring_view text, UrlText kind)
{
    if (!MayHoldPassword(text))
        return {};
    if (kind == UrlText::IsOneUrl)
        return FindUntilNoneIsLeft(
            text, [](std::wstring_view read) { return FindUrlPasswords(MappedText(read), UrlText::IsOneUrl); });
    return FindUntilNoneIsLeft(
        text, [](std::wstring_view read) { return FindUrlPasswords(MappedText(read), UrlText::HoldsUrls); });
}

std::vector<TextRange> FindUntilNoneIsLeft(std::wstring_view text, const PasswordSearch& search)
{
    std::vector<TextRange> found = Merged(search(text));
    for (int reading = 1; !found.empty(); ++reading) {
        const std::vector<TextRange> pieces = KeptPieces(text.size(), found);
        const std::wstring left = Joined(text, pieces);
        const std::vector<TextRange> more = search(left);
        if (more.empty())
            break;

        // Places of what is left as places of the text: a range ends behind the unit before its end.
        size_t pieceBegin = 0;
        auto piece = pieces.begin();
        const auto place = [&](size_t at, bool isEnd) {
            while (piece != pieces.end() && at - pieceBegin >= piece->size() + (isEnd ? 1 : 0)) {
                pieceBegin += piece->size();
                ++piece;
            }
            return piece == pieces.end() ? text.size() : piece->begin + (at - pieceBegin);
        };
        if (reading == kMostReadings) {
            found.push_back({place(more.front().begin, false), text.size()});
        } else {
            for (const TextRange& range : more) {
                const size_t begin = place(range.begin, false);
                found.push_back({begin, std::max(begin, place(range.end, true))});
            }
        }
        found = Merged(std::move(found));
        if (reading == kMostReadings)
            break;
    }
    return found;
}

bool MayHoldPassword(std::wstring_view text)
{
    // No early exit, so that the compiler can test many units at once.
    unsigned at = 0;
    unsigned percent = 0;
    unsigned four = 0;
    for (const wchar_t unit : text) {
        at |= static_cast<unsigned>(unit == L'@');
        percent |= static_cast<unsigned>(unit == L'%');
        four |= static_cast<unsigned>(unit == L'4');
    }
    return (at | (percent & four)) != 0;
}

std::wstring WithoutRanges(std::wstring_view text, std::span<const TextRange> ranges)
{
    return Joined(text, KeptPieces(text.size(), {ranges.begin(), ranges.end()}));
}

std::wstring UrlWithoutPassword(std::wstring_view url)
{
    return WithoutRanges(url, FindUrlPasswords(url, UrlText::IsOneUrl));
}

void RemoveUrlPassword(std::wstring& url)
{
    if (const auto ranges = FindUrlPasswords(url, UrlText::IsOneUrl); !ranges.empty())
        url = WithoutRanges(url, ranges);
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
