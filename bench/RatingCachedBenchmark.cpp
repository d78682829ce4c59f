/*
 * Measures how fast the rating provider answers from its cache. A workload of sites and URLs is
 * drawn from the input, each site is rated once through a scripted service to fill the cache, and
 * the URLs are then rated in timed rounds beside WinInet's cracking of them. The requester counts
 * the Safe answers and the service keeps its requests, and both totals are compared at the end, so
 * a run whose questions went past the cache throws instead of giving a time.
 */
#include "base/text/Url.h"
#include "bench/Benchmark.h"
#include "ratings/provider/LookupUrl.h"
#include "ratings/provider/WGRatingProvider.h"
#include "tests/ratings/ScriptedRatingService.h"
#include "tests/support/Signal.h"

#include <set>

namespace hexpane::bench {
namespace {

constexpr RatingOwnerId kOwner = 1;

// Reads each answer as the rating instance does.
struct Requester final : CObject<IRatingCallback> {
    // Counts each Safe answer, but sets the signal only for a nonzero onWorker; the loop that
    // fills the cache waits for that signal.
    HRESULT OnRatingsComplete(IRatingCollection* ratings, HRESULT, uint64_t onWorker, uint64_t) override
    {
        SafetyRating safety{};
        BusinessRating business{};
        RefPtr<IThreatInfo> threats;
        RefPtr<IShoppingInfo> shopping;
        ratings->GetAt(0, &safety, &business, threats.Put(), shopping.Put());
        safeAnswers += safety == SafetyRating::Safe;
        if (onWorker)
            answered.Set();
        return S_OK;
    }

    size_t safeAnswers = 0;
    test::Signal answered;
};

// As many sites as the cache holds, and those of the URLs that lie on them.
struct Workload {
    explicit Workload(const std::vector<std::wstring>& candidates)
    {
        for (const std::wstring& url : candidates) {
            CUrl parts;
            if (!parts.CrackUrl(url) || url.size() > 2000)
                continue;
            const std::wstring& host = parts.GetHostName();
            if (host.find(L'.') == std::wstring::npos || host.find(L'%') != std::wstring::npos)
                continue;
            // Once kMaxKeys sites are in, a new host is turned away, but later URLs on a host
            // already taken still join. So no URL lies on a site that was not rated beforehand.
            if (sites.size() < CLookupUrl::kMaxKeys)
                sites.insert(host);
            if (sites.contains(host))
                urls.push_back(url);
        }
        // Tops up a short input. The name carries the current size, so the site added to a set of
        // seven is filler7.invalid.
        while (sites.size() < CLookupUrl::kMaxKeys)
            sites.insert(L"filler" + std::to_wstring(sites.size()) + L".invalid");
    }

    std::set<std::wstring> sites;
    std::vector<std::wstring> urls;
};

Measurement Measure(const Input& input)
{
    const Workload work(input.urls);
    const test::ScriptedRatingService service;
    RefPtr<ISiteRatingProvider> provider;
    if (work.urls.empty() || FAILED(CWGRatingProvider::Create(provider.Put())))
        throw std::runtime_error("there is nothing to rate, or no provider");

    const auto requester = MakeObject<Requester>();
    RatingRequestId request = kNoRatingRequest;
    for (const std::wstring& site : work.sites) {
        // Has to come before the question, or the signal of the previous site would end this wait
        // at once.
        requester->answered.Reset();
        provider->GetRatingAsync(kOwner, L"", requester.Get(), true, 0, &request);
        service.Rate(request, {{.site = site, .safety = L"g", .business = L"g", .merchants = {L"A merchant"}}});
        if (!requester->answered.Wait())
            throw std::runtime_error("the cache cannot be filled");
    }

    // Starts at the number of sites, because the answers that filled the cache are in safeAnswers
    // too.
    size_t questions = work.sites.size();
    const auto rateAll = [&] {
        for (const std::wstring& url : work.urls)
            provider->GetRatingAsync(kOwner, url.c_str(), requester.Get(), false, 0, &request);
        // Added in each run, so the total is right however often CompareTimes calls this.
        questions += work.urls.size();
    };
    Measurement result = CompareTimes(work.urls.size(), rateAll, [&] { CrackWithWinInet(work.urls); });

    provider->ShutdownService();
    // With 3 sites and two runs over 10 URLs, the service must have seen 3 requests and the
    // requester 23 Safe answers.
    if (service.Requests().size() != work.sites.size() || requester->safeAnswers != questions)
        throw std::runtime_error("a rating did not come from the cache");
    return result;
}

const Benchmark kBenchmark("rating_cached", 15, Measure);

} // namespace
} // namespace hexpane::bench
