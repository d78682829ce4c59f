#include "base/diagnostics/Redaction.h"

#include "base/diagnostics/UrlSyntax.h"

#include <algorithm>

namespace hexpane {
namespace {

constexpr size_t kNone = std::wstring_view::npos;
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

class PasswordFinder {
public:
    PasswordFinder(std::wstring_view text, UrlText kind) : m_text(text), m_inProse(kind == UrlText::HoldsUrls) {}

    std::vector<TextRange> Find()
    {
        size_t tokenStart = 0;
        bool inQuery = false;
        for (size_t at = 0; at < m_text.size();) {
            const wchar_t unit = m_text[at];
            if (m_inProse && EndsUrlInText(unit)) {
                tokenStart = ++at;
                inQuery = false;
                continue;
            }
            // An escape before a word ends what stands before it: "?u%3Dhttps%3A%2F%2F...".
            const bool startsWord =
                at == tokenStart || !IsSchemeUnit(m_text[at - 1]) || (at >= tokenStart + 3 && m_text[at - 3] == L'%');
            if (IsAsciiLetter(unit) && startsWord)
                at = AfterScheme(at, inQuery);
            else if (IsSlash(unit) && (at == tokenStart || !ContinuesPath(m_text[at - 1])))
                at = AfterSlashes(at, inQuery);
            else {
                inQuery = inQuery || unit == L'?' || unit == L'#';
                ++at;
            }
        }
        return std::move(m_found);
    }

private:
    // A percent escape of one of the characters, as in "%3A" or "%3a".
    bool IsEscapeAt(size_t at, std::wstring_view hexDigits) const
    {
        return at + 2 < m_text.size() && m_text[at] == L'%' && IsSchemeNamed(m_text.substr(at + 1, 2), hexDigits);
    }

    // The number of units of the slash at the position, 0 when there is none.
    size_t SlashAt(size_t at, bool special, bool encoded) const
    {
        if (at >= m_text.size())
            return 0;
        if (m_text[at] == L'/' || (special && m_text[at] == L'\\'))
            return 1;
        return encoded && (IsEscapeAt(at, L"2f") || (special && IsEscapeAt(at, L"5c"))) ? 3 : 0;
    }

    // A word that begins at the position; when it is a scheme before an authority, the authority as well.
    size_t AfterScheme(size_t start, bool inQuery)
    {
        const size_t end = std::find_if_not(m_text.begin() + start, m_text.end(), IsSchemeUnit) - m_text.begin();
        const bool encoded = IsEscapeAt(end, L"3a");
        if (!encoded && (end == m_text.size() || m_text[end] != L':'))
            return end;

        const std::wstring_view scheme = m_text.substr(start, end - start);
        if (IsSchemeNamed(scheme, L"file"))
            return end;
        const bool special = FindsHostBehindSlashes(scheme);
        size_t at = end + (encoded ? 3 : 1);
        size_t slashes = 0;
        for (size_t length = 0; (length = SlashAt(at, special, encoded)) != 0 && (special || slashes < 2); at += length)
            ++slashes;
        if (!special && slashes < 2)
            return end;
        return AfterAuthority(at, special, encoded, inQuery);
    }

    // Two or more slashes begin a reference without a scheme, which the browser reads in the page's scheme.
    size_t AfterSlashes(size_t start, bool inQuery)
    {
        const size_t end = std::find_if_not(m_text.begin() + start, m_text.end(), IsSlash) - m_text.begin();
        return end - start < 2 ? end : AfterAuthority(end, true, false, inQuery);
    }

    // Notes the password of the authority that begins at the position, and gives where the authority ends. A URL in
    // the query of another ends at its "&" as well, as a parameter's value does; an encoded one also at the escape of
    // a slash, "?" or "#", and its "@" and ":" may be escaped.
    size_t AfterAuthority(size_t start, bool special, bool encoded, bool inQuery)
    {
        size_t end = start;
        size_t lastAt = kNone;
        for (; end < m_text.size(); ++end) {
            const wchar_t unit = m_text[end];
            if ((m_inProse && EndsUrlInText(unit)) || SlashAt(end, special, encoded) || unit == L'?' || unit == L'#' ||
                (inQuery && unit == L'&'))
                break;
            if (encoded && (IsEscapeAt(end, L"3f") || IsEscapeAt(end, L"23")))
                break;
            if (unit == L'@' || (encoded && IsEscapeAt(end, L"40")))
                lastAt = end;
        }
        if (lastAt == kNone)
            return end;

        // The first ":" of the credentials begins the password; an empty one is no secret.
        for (size_t colon = start; colon < lastAt; ++colon) {
            const size_t length = m_text[colon] == L':' ? 1 : encoded && IsEscapeAt(colon, L"3a") ? 3 : 0;
            if (length == 0)
                continue;
            if (colon + length < lastAt)
                m_found.push_back({colon, lastAt});
            break;
        }
        return end;
    }

    std::wstring_view m_text;
    bool m_inProse;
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
    return PasswordFinder(text, kind).Find();
}

std::wstring WithoutRanges(std::wstring_view text, std::span<const TextRange> ranges)
{
    std::wstring kept;
    size_t copied = 0;
    for (const TextRange& range : ranges) {
        kept += text.substr(copied, range.begin - copied);
        copied = range.end;
    }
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
