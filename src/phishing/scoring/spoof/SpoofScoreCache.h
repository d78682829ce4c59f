#pragma once

#include "base/platform/CriticalSection.h"
#include "phishing/scoring/spoof/SpoofScorer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

class Configuration;

struct SpoofScore {
    SpoofVerdict verdict;
    float spooficity;
};

// The scores of the URLs that were computed last. Any thread may use it.
class SpoofScoreCache {
public:
    static constexpr size_t kCapacity = 25;

    // The cache of the process, which lives as long as the module is loaded.
    static SpoofScoreCache& Instance();

    SpoofScore GetVerdict(const UrlData& url, const Configuration& configuration);

    // A hit does not make its entry any younger.
    std::optional<SpoofScore> Lookup(std::wstring_view url) const;

    void Clear();

private:
    struct Entry {
        std::wstring url;
        SpoofScore score;
    };

    mutable CriticalSection m_lock; // no other lock is taken under it
    std::vector<Entry> m_entries;   // oldest first
};

} // namespace hexpane
