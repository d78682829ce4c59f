#include "phishing/scoring/spoof/SpoofScoreCache.h"

#include "phishing/config/Configuration.h"
#include "phishing/url/UrlData.h"

#include <algorithm>
#include <mutex>

namespace hexpane {
namespace {

SpoofScoreCache g_cache;

} // namespace

SpoofScoreCache& SpoofScoreCache::Instance()
{
    return g_cache;
}

SpoofScore SpoofScoreCache::GetVerdict(const UrlData& url, const Configuration& configuration)
{
    if (const std::optional<SpoofScore> known = Lookup(url.m_url))
        return *known;

    SpoofScorer scorer(configuration.m_urlAnalysisData);
    const SpoofScore score{scorer.ScoreURL(url), scorer.Spooficity()};

    const std::scoped_lock lock(m_lock);
    m_entries.push_back({std::wstring(url.m_url), score});
    if (m_entries.size() > kCapacity)
        m_entries.erase(m_entries.begin());
    return score;
}

std::optional<SpoofScore> SpoofScoreCache::Lookup(std::wstring_view url) const
{
    const std::scoped_lock lock(m_lock);
    const auto entry = std::ranges::find(m_entries, url, &Entry::url);
    return entry == m_entries.end() ? std::nullopt : std::optional(entry->score);
}

void SpoofScoreCache::Clear()
{
    const std::scoped_lock lock(m_lock);
    m_entries.clear();
}

} // namespace hexpane
