#pragma once

#include "base/platform/Clock.h"
#include "base/platform/CriticalSection.h"
#include "phishing/engine/EngineInterfaces.h"
#include "phishing/page/PageAnalysisData.h"

#include <compare>
#include <map>
#include <memory>

namespace hexpane {

// The frames of one page, gathered. Any thread may call.
class CPageDataCacheEntry {
public:
    // Far beyond the frames of any real page, which keep adding to the whole page until it ends.
    static constexpr uint32_t kMaxFrames = 1000;

    explicit CPageDataCacheEntry(uint32_t createdTick) : m_createdTick(createdTick) {}

    // False for a frame beyond the limit, which the whole page leaves out.
    bool Append(const CPageAnalysisData& frame);

    // Hands the data over, complete, so that a frame which comes late cannot change what is being evaluated.
    CPageAnalysisData Take();

    uint32_t CreatedTick() const { return m_createdTick; }

private:
    const uint32_t m_createdTick;
    CriticalSection m_lock;
    CPageAnalysisData m_wholePage;
    uint32_t m_frames = 0;
    bool m_framesRefused = false;
};

// Where the frames of every open page wait for the page's end. Any thread may call.
class CPageDataCache {
public:
    static constexpr uint32_t kLifetimeMilliseconds = 120'000;

    // Every tab counts its own pages, so a page id alone names none.
    struct Key {
        const IZPEXPage* pageObject;
        PageId page;

        auto operator<=>(const Key&) const = default;
    };

    static CPageDataCache& Instance();

    explicit CPageDataCache(const Clock& clock = Clock::System()) : m_clock(clock) {}

    // An entry that exists stays as it is. Throws std::bad_alloc.
    void CreateEntry(Key key);

    // Null when there is none. The entry lives while it is held, even if it is removed meanwhile.
    std::shared_ptr<CPageDataCacheEntry> Find(Key key);

    // Purges too.
    void Remove(Key key);
    void PurgeExpired();

    // For a page object that goes away: the next one may be given its address.
    void RemoveAllOf(const IZPEXPage* pageObject);

private:
    const Clock& m_clock;
    CriticalSection m_lock;
    std::map<Key, std::shared_ptr<CPageDataCacheEntry>> m_entries;
};

} // namespace hexpane
