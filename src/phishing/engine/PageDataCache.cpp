/*
 * Gathers the data of a page's frames into one whole, in a cache shared by the process.
 * CreateEntry opens an entry for a page, Append merges frames into it, and Take hands out the sum.
 * The cache's lock guards the map and each entry has its own for its data, so merging a frame does
 * not block other pages.
 */
#include "phishing/engine/PageDataCache.h"

#include "base/diagnostics/Trace.h"

#include <mutex>
#include <utility>

namespace hexpane {
namespace {

CPageDataCache g_pageDataCache;

} // namespace

bool CPageDataCacheEntry::Append(const CPageAnalysisData& frame)
{
    const std::scoped_lock lock(m_lock);
    if (m_frames < kMaxFrames) {
        // Counted before the merge, so a frame whose merge fails uses up a place as well.
        ++m_frames;
        return m_wholePage.Append(frame);
    }
    // The exchange lets only the first refused frame write a trace.
    if (!std::exchange(m_framesRefused, true))
        Trace(Severity::Warning, L"The whole page takes no frames beyond {}", kMaxFrames);
    return false;
}

CPageAnalysisData CPageDataCacheEntry::Take()
{
    CPageAnalysisData wholePage;
    {
        const std::scoped_lock lock(m_lock);
        wholePage = std::exchange(m_wholePage, {});
    }
    // Runs on the local copy after the lock is released, so it does not hold up Append.
    wholePage.Complete();
    return wholePage;
}

CPageDataCache& CPageDataCache::Instance()
{
    return g_pageDataCache;
}

void CPageDataCache::CreateEntry(Key key)
{
    auto entry = std::make_shared<CPageDataCacheEntry>(m_clock.TickCount());
    const std::scoped_lock lock(m_lock);
    if (!m_entries.try_emplace(key, std::move(entry)).second)
        Trace(Severity::Error, L"Page {} has whole-page data already", key.page);
}

std::shared_ptr<CPageDataCacheEntry> CPageDataCache::Find(Key key)
{
    const std::scoped_lock lock(m_lock);
    const auto found = m_entries.find(key);
    // The caller shares ownership, so the entry outlives its removal from the map.
    return found == m_entries.end() ? nullptr : found->second;
}

void CPageDataCache::Remove(Key key)
{
    const std::scoped_lock lock(m_lock);
    m_entries.erase(key);
    // PurgeExpired takes m_lock again, so the lock must be one that a thread can take twice.
    PurgeExpired();
}

void CPageDataCache::PurgeExpired()
{
    const std::scoped_lock lock(m_lock);
    // Read under the lock, so that no entry in the map is newer than this. A creation time after
    // it would make the unsigned age huge, and the new entry would be erased.
    const uint32_t now = m_clock.TickCount();
    std::erase_if(m_entries,
                  [&](const auto& item) { return now - item.second->CreatedTick() > kLifetimeMilliseconds; });
}

void CPageDataCache::RemoveAllOf(const IZPEXPage* pageObject)
{
    const std::scoped_lock lock(m_lock);
    std::erase_if(m_entries, [&](const auto& item) { return item.first.pageObject == pageObject; });
}

} // namespace hexpane
