#include "phishing/page/UrlCacheEntry.h"

#include "base/diagnostics/Guard.h"
#include "base/platform/Handles.h"

#include <wininet.h>

#include <vector>

namespace hexpane {
namespace {

void UnlockStream(HANDLE stream)
{
    UnlockUrlCacheEntryStream(stream, 0);
}

using CacheStream = UniqueResource<HANDLE, UnlockStream>;

CacheStream OpenStream(const std::wstring& url, DWORD& bodySize)
{
    DWORD infoSize = 0;
    const CacheStream probe(RetrieveUrlCacheEntryStreamW(url.c_str(), nullptr, &infoSize, FALSE, 0));
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return {};

    // The entry's texts lie behind the structure.
    std::vector<INTERNET_CACHE_ENTRY_INFOW> info(infoSize / sizeof(INTERNET_CACHE_ENTRY_INFOW) + 1);
    CacheStream stream(RetrieveUrlCacheEntryStreamW(url.c_str(), info.data(), &infoSize, FALSE, 0));
    bodySize = info.front().dwSizeLow;
    return stream;
}

} // namespace

bool UrlCacheEntry::ReadUrlCacheEntry(const std::wstring& url)
{
    Clear();
    return Guarded(false, [&] {
        DWORD size = 0;
        const CacheStream stream = OpenStream(url, size);
        if (!stream)
            return false;

        std::string body(size, '\0');
        if (!ReadUrlCacheEntryStream(stream.Get(), 0, body.data(), &size, 0))
            return false;
        body.resize(size);
        m_body = std::move(body);
        return true;
    });
}

} // namespace hexpane
