#pragma once

#include <optional>
#include <string>

namespace hexpane {

// The body of a resource that the browser has left in WinINet's URL cache.
class UrlCacheEntry {
public:
    // False when the URL is not in the cache or cannot be read; no body is held then.
    bool ReadUrlCacheEntry(const std::wstring& url);

    // The body up to its first zero byte, read in the system's ANSI code page whatever its own encoding.
    std::optional<std::wstring> GetText() const;

    void Clear() { m_body.reset(); }

private:
    std::optional<std::string> m_body;
};

// Where the texts of a page's external scripts come from. Gives the empty text for a URL that it does not know.
using ScriptSource = std::wstring (*)(const std::wstring& url);

// The script source that looks in the URL cache.
std::wstring ReadCachedScript(const std::wstring& url);

} // namespace hexpane
