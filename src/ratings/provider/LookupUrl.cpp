/*
 * Keeps ratings by site until they expire, and shares one such cache among the clients of the
 * module through a counted slot. A URL becomes a key of host and path, and a look-up tries that
 * key and then ever shorter ones, down to the parent domains. The primary map holds the ratings.
 * The secondary map holds markers, which decide whether a rating that names a second site may
 * answer for a given URL.
 */
#include "ratings/provider/LookupUrl.h"

#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/platform/CriticalSection.h"
#include "base/text/Url.h"
#include "frame/OutParameter.h"

#include <mutex>

namespace hexpane {
namespace {

constexpr size_t kNowhere = std::wstring_view::npos;
constexpr size_t kMaxPathLength = 2048;

// The module's constructors run before the runtime is sure to be there, hence the portable lock.
CriticalSection g_sharedCacheLock;
RefPtr<CLookupUrl> g_sharedCache;
uint32_t g_sharedCacheClients = 0; // those that published or joined the cache of the slot, and have not left it

// A part that cannot be unescaped is added as it stands, so the key does not lose it.
void AppendUnescaped(std::wstring& key, const std::wstring& part, size_t maxLength)
{
    if (part.find(L'%') == kNowhere)
        key += part;
    else
        key += UnescapeUrl(part, maxLength + 1).value_or(part);
}

// Host h.d.t and path /p%20q give the key "h.d.t/p q".
std::wstring KeyOf(const CUrl& url)
{
    std::wstring key;
    key.reserve(url.GetHostName().size() + url.GetUrlPath().size());
    AppendUnescaped(key, url.GetHostName(), kMaxHostLength);
    AppendUnescaped(key, url.GetUrlPath(), kMaxPathLength);
    return key;
}

bool IsFresh(CRatingResult& record, int64_t now)
{
    // An expiry of 100 is fresh at 99 and stale at 100.
    return now < record.Fields().expiry;
}

// The next key to try, or an empty one at the end:  h.d.t/p/q  h.d.t/p  h.d.t/  h.d.t  d.t
std::wstring_view ShorterKey(std::wstring_view key)
{
    const size_t root = key.find(L'/');
    if (root != kNowhere && root + 1 < key.size()) {
        if (key.ends_with(L'/'))
            key.remove_suffix(1);
        // Cuts at the last slash but keeps the one after the host: h.d.t/p/q gives h.d.t/p, and
        // h.d.t/p gives h.d.t/. A trailing slash goes together with its segment, so h.d.t/p/ gives
        // h.d.t/ as well.
        return key.substr(0, std::max(key.rfind(L'/'), root + 1));
    }

    if (root != kNowhere)
        key.remove_suffix(1);
    else if (const size_t dot = key.find(L'.'); dot != kNowhere)
        key.remove_prefix(dot + 1);
    // A single label is no site.
    return key.find(L'.') == kNowhere ? std::wstring_view() : key;
}

} // namespace

RefPtr<CLookupUrl> SharedRatingCache()
{
    const std::scoped_lock lock(g_sharedCacheLock);
    return g_sharedCache;
}

void PublishRatingCache(RefPtr<CLookupUrl> cache)
{
    const std::scoped_lock lock(g_sharedCacheLock);
    // The publisher is the first client. Clients of a replaced cache are not counted here.
    g_sharedCacheClients = cache ? 1 : 0;
    // The replaced cache moves into the parameter, which outlives the lock.
    std::swap(g_sharedCache, cache);
}

RefPtr<CLookupUrl> JoinRatingCache()
{
    const std::scoped_lock lock(g_sharedCacheLock);
    // A client that finds no cache is not counted here but when it publishes its own.
    if (g_sharedCache)
        ++g_sharedCacheClients;
    return g_sharedCache;
}

void LeaveRatingCache(const CLookupUrl* cache)
{
    // Released after the lock, like a cache that a publication replaces.
    RefPtr<CLookupUrl> left;
    const std::scoped_lock lock(g_sharedCacheLock);
    // The count belongs to the cache now in the slot, so a client of a replaced one must not lower
    // it. With two clients, the first to leave brings it to 1 and the cache stays; the second
    // empties the slot.
    if (cache && cache == g_sharedCache.Get() && --g_sharedCacheClients == 0)
        std::swap(g_sharedCache, left);
}

HRESULT CLookupUrl::Create(CLookupUrl** cache, const Clock& clock)
{
    return Guarded(E_OUTOFMEMORY, [&] { return CopyOut(MakeObject<CLookupUrl>(clock), cache); });
}

HRESULT CLookupUrl::Lookup(const wchar_t* url, CRatingResult** record)
{
    *record = nullptr;
    Guarded([&] {
        CUrl parts;
        // Detach passes the reference on to the caller, who has to release it.
        if (SafeCrackUrl(parts, url, CrackDepth::Path))
            *record = FindLongest(KeyOf(parts)).Detach();
    });
    return *record ? S_OK : E_FAIL;
}

RefPtr<CRatingResult> CLookupUrl::FindLongest(std::wstring_view key)
{
    const int64_t now = m_clock.UnixTime();
    const qzScopedLock lock(m_lock);
    // The first fresh primary record decides, and shorter keys are not tried after it. If it names
    // a second site, it needs a marker at its own key or a longer one. With such a record at d.t
    // and a marker at h.d.t, h.d.t is answered, but x.d.t is a miss.
    for (bool markerSeen = false; !key.empty(); key = ShorterKey(key)) {
        markerSeen = markerSeen || FindEntry(m_secondary, key, now);
        if (CRatingResult* record = FindEntry(m_primary, key, now))
            return markerSeen || record->Fields().secondSite.empty() ? record : nullptr;
    }
    return nullptr;
}

// The pointer is borrowed from the map and good only under the lock; FindLongest takes its
// reference before it lets go. A stale entry is erased on the way.
CRatingResult* CLookupUrl::FindEntry(Records& records, std::wstring_view key, int64_t now)
{
    const auto entry = records.find(key);
    if (entry == records.end())
        return nullptr;
    if (IsFresh(*entry->second, now))
        return entry->second.Get();
    records.erase(entry);
    return nullptr;
}

HRESULT CLookupUrl::Insert(CRatingResult* record, CacheMap which)
{
    if (!record || record->Fields().ratedSite.empty())
        return E_INVALIDARG;

    const qzScopedLock lock(m_lock);
    Records& records = which == CacheMap::Primary ? m_primary : m_secondary;
    // A full map drops its stale entries. If there are none, the record is refused, even when its
    // key is already present.
    if (records.size() >= kMaxKeys) {
        const int64_t now = m_clock.UnixTime();
        if (std::erase_if(records, [now](const auto& entry) { return !IsFresh(*entry.second, now); }) == 0)
            return E_OUTOFMEMORY;
    }

    const RatingFields& fields = record->Fields();
    // A newer rating of the same site replaces the older one.
    if (!Guarded([&] { records.insert_or_assign(fields.ratedSite, record); }))
        return E_OUTOFMEMORY;
    // InsertMarker calls Insert again with the lock held, so the lock must be one that its thread
    // can enter twice. The second call is for the secondary map and goes no deeper.
    if (which == CacheMap::Primary && !fields.secondSite.empty())
        InsertMarker(fields);
    return S_OK;
}

void CLookupUrl::InsertMarker(const RatingFields& of)
{
    const HRESULT result = Guarded(E_OUTOFMEMORY, [&] {
        RefPtr<CRatingResult> marker;
        if (const HRESULT made = CRatingResult::Create(marker.Put()); FAILED(made))
            return made;
        marker->Fields().ratedSite = of.secondSite;
        marker->Fields().expiry = of.secondExpiry;
        return Insert(marker.Get(), CacheMap::Secondary);
    });
    // The rating stays in the primary map, but FindLongest treats it as a miss while no marker is
    // found.
    if (FAILED(result))
        Trace(Severity::Warning, L"Cannot file the marker for {}: {}", of.secondSite, Hex(result));
}

} // namespace hexpane
