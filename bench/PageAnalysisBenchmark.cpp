/*
 * Adds up the analysis times of all collected pages, each the best of 15 rounds, beside the
 * seconds that Chromium's DOMParser took for the same pages.
 */
#include "bench/PageAnalysis.h"

#include <fmt/format.h>

namespace hexpane::bench {
namespace {

constexpr int kRounds = 15;

Measurement Measure(const Input& input)
{
    const std::vector<CollectedPage> pages = ReadCollectedPages(input);
    Measurement sum{0, 0};
    double urlCache = 0;
    for (const CollectedPage& page : pages) {
        const AnalysisTime time = TimeAnalysis(page.collected, kPageUrl, kRounds);
        sum.ours += time.ours;
        sum.reference += page.parserSeconds;
        urlCache += time.urlCache;
    }
    // The URL cache's share is not in sum.ours, so it is told only here.
    sum.remark = fmt::format("{} pages; {:.3g} s more in the URL cache", pages.size(), urlCache);
    return sum;
}

const Benchmark kBenchmark("page_analysis", 0.5, Measure);

} // namespace
} // namespace hexpane::bench
