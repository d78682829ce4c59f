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
                AtSchemes(text);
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
        const UrlReading url = ReadUrl(text.Units(), {}, UrlExtent::Authority);
        if (url.HasPassword())
            Note(text, url.password->begin, url.password->end);
    }

    // The URL that begins at every scheme of the text, as ReadUrl reads it handed over alone: a scheme begins at the
    // first letter of a run of scheme units, in which the browser skips tabs and line breaks. Of the authorities that
    // end at the same unit, the one that begins first holds all that the others do, so each unit of the text is read
    // once as a part of an authority of either kind, and the search costs what the text is long.
    void AtSchemes(const MappedText& text)
    {
        const std::wstring_view units = text.Units();
        size_t end = units.size();
        while (end > 0 && IsBlankOrControl(units[end - 1]))
            --end;
        size_t readUpTo[] = {0, 0}; // of the schemes behind any slashes, and of the others
        bool letterInRun = false;
        for (size_t at = 0; at < end; ++at) {
            const wchar_t unit = units[at];
            if (!IsSchemeUnit(unit) && !IsTabOrLineBreak(unit)) {
                letterInRun = false;
                continue;
            }
            if (!IsAsciiLetter(unit) || letterInRun)
                continue;
            letterInRun = true;

            const std::wstring_view rest = units.substr(at, end - at);
            const UrlReading start = ReadUrl(rest, {}, UrlExtent::Slashes);
            if (!start.authority || (start.schemeKind != SchemeKind::Special && start.schemeKind != SchemeKind::Other))
                continue;
            size_t& upTo = readUpTo[start.schemeKind == SchemeKind::Special ? 0 : 1];
            if (at + start.authority->begin < upTo)
                continue;
            const UrlReading url = ReadUrl(rest, {}, UrlExtent::Authority);
            upTo = at + url.authority->end;
            if (url.HasPassword())
                Note(text, at + url.password->begin, at + url.password->end);
        }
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
