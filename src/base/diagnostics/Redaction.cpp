#include "base/diagnostics/Redaction.h"

#include <algorithm>

namespace hexpane {
namespace {

constexpr size_t kNone = std::wstring_view::npos;

bool EndsWithWebScheme(std::wstring_view text)
{
    constexpr std::wstring_view kSchemes[] = {L"http", L"https", L"ftp"};
    constexpr wchar_t kLowerCaseBit = 0x20;
    return std::ranges::any_of(kSchemes, [&](std::wstring_view scheme) {
        return text.size() >= scheme.size() &&
               std::ranges::equal(text.substr(text.size() - scheme.size()), scheme,
                                  [](wchar_t found, wchar_t wanted) { return (found | kLowerCaseBit) == wanted; });
    });
}

// Whether the text ends with a scheme's colon and any number of slashes.
bool EndsBeforeAuthority(std::wstring_view text)
{
    const size_t last = text.find_last_not_of(L"/\\");
    return last != kNone && text[last] == L':';
}

// The colon that begins the password in what stands before an "@", or kNone. A browser needs no slash after a web
// scheme, so the scheme may be in there too.
size_t FindPassword(std::wstring_view before, std::wstring_view credentials)
{
    size_t colon = credentials.find(L':');
    if (EndsBeforeAuthority(before))
        return colon;
    while (colon != kNone && !EndsWithWebScheme(credentials.substr(0, colon)))
        colon = credentials.find(L':', colon + 1);
    return colon == kNone ? kNone : credentials.find(L':', colon + 1);
}

} // namespace

std::wstring WithoutPasswords(std::wstring_view text)
{
    std::wstring kept;
    size_t copied = 0;
    for (size_t start = 0, end = 0; start < text.size(); start = end + 1) {
        end = std::min(text.find_first_of(L"/?#", start), text.size());

        // As in a browser, the last "@" before the path ends the password.
        const size_t at = text.substr(start, end - start).rfind(L'@');
        const size_t colon = at == kNone ? kNone : FindPassword(text.substr(0, start), text.substr(start, at));
        if (colon != kNone) {
            kept += text.substr(copied, start + colon - copied);
            copied = start + at;
        }
    }
    kept += text.substr(copied);
    return kept;
}

void RemovePasswords(std::wstring& text)
{
    if (text.find(L'@') != kNone)
        text = WithoutPasswords(text);
}

} // namespace hexpane
