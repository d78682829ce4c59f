#include "base/diagnostics/Redaction.h"

namespace hexpane {

std::wstring WithoutPasswords(std::wstring_view text)
{
    constexpr size_t kNone = std::wstring_view::npos;
    constexpr std::wstring_view kAuthorityStart = L"://";

    std::wstring kept;
    for (size_t start; (start = text.find(kAuthorityStart)) != kNone;) {
        start += kAuthorityStart.size();
        kept += text.substr(0, start);
        text.remove_prefix(start);

        // As in a browser, the last "@" before the path ends the password and the first ":" begins it.
        const size_t at = text.substr(0, text.find_first_of(L"/?#")).rfind(L'@');
        const size_t colon = at == kNone ? kNone : text.substr(0, at).find(L':');
        if (colon != kNone) {
            kept += text.substr(0, colon);
            text.remove_prefix(at);
        }
    }
    kept += text;
    return kept;
}

} // namespace hexpane
