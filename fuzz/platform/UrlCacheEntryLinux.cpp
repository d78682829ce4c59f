#include "phishing/page/UrlCacheEntry.h"

namespace hexpane {

// Knows every URL that names a ".js" file, and gives the URL as its body.
bool UrlCacheEntry::ReadUrlCacheEntry(const std::wstring& url)
{
    Clear();
    if (url.ends_with(L".js"))
        m_body.emplace(url.begin(), url.end());
    return m_body.has_value();
}

} // namespace hexpane
