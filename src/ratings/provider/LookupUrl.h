#pragma once

#include "base/platform/Clock.h"
#include "ratings/provider/RatingResult.h"

#include <hexpane/Runtime.h>

#include <unordered_map>

namespace hexpane {

enum class CacheMap {
    Primary,   // records, under their rated sites
    Secondary, // markers, under the second sites of those records
};

// The rating cache. It answers a URL with the fresh record of the longest site that covers it: the URL's host and path,
// then shorter paths, the host, and its parent domains. A record that names a second site answers only URLs at or
// under a fresh marker.
class CLookupUrl final : public CObject<IObjectBase> {
public:
    static constexpr size_t kMaxKeys = 2001; // in each map

    static HRESULT Create(CLookupUrl** cache, const Clock& clock = Clock::System());

    explicit CLookupUrl(const Clock& clock) : m_clock(clock) {}

    // S_OK with the record, or E_FAIL and null.
    HRESULT Lookup(const wchar_t* url, CRatingResult** record);

    // E_INVALIDARG for a record without a rated site; E_OUTOFMEMORY also when the map is full of fresh records.
    HRESULT Insert(CRatingResult* record, CacheMap which);

private:
    struct KeyHash : std::hash<std::wstring_view> {
        using is_transparent = void;
    };
    using Records = std::unordered_map<std::wstring, RefPtr<CRatingResult>, KeyHash, std::equal_to<>>;

    void* FindInterface(const GUID&) override { return nullptr; }

    RefPtr<CRatingResult> FindLongest(std::wstring_view key);
    static CRatingResult* FindEntry(Records& records, std::wstring_view key, int64_t now);
    void InsertMarker(const RatingFields& of);

    const Clock& m_clock;
    qzCriticalSection m_lock;
    Records m_primary;
    Records m_secondary;
};

// The cache that every look-up of the process uses. There is none until the rating service has first been heard from.
RefPtr<CLookupUrl> SharedRatingCache();
// A client of the service that makes a cache publishes it. One that is made while a cache is published shares it, and
// leaves it at its end; the last client to leave the published cache empties the slot. A client whose cache has since
// been replaced leaves nothing, so the end of an older client never takes a newer one's cache away.
void PublishRatingCache(RefPtr<CLookupUrl> cache);
RefPtr<CLookupUrl> JoinRatingCache();
void LeaveRatingCache(const CLookupUrl* cache);

} // namespace hexpane
