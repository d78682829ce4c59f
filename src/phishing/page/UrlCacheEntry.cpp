#include "phishing/page/UrlCacheEntry.h"

#include "base/platform/CodePage.h"

namespace hexpane {

std::optional<std::wstring> UrlCacheEntry::GetText() const
{
    if (!m_body)
        return std::nullopt;
    return ToWide(std::string_view(*m_body).substr(0, m_body->find('\0')), CodePage::Ansi);
}

std::wstring ReadCachedScript(const std::wstring& url)
{
    UrlCacheEntry entry;
    return entry.ReadUrlCacheEntry(url) ? *entry.GetText() : std::wstring();
}

} // namespace hexpane
