#include "bench/HeapUse.h"
#include "bench/PageAnalysis.h"

#include <algorithm>

namespace hexpane::bench {
namespace {

// The engine's own copy of the string counts too. No other thread runs meanwhile.
Measurement Measure(const Input& input)
{
    const std::vector<CollectedPage> pages = ReadCollectedPages(input);
    const CollectedPage& largest =
        *std::ranges::max_element(pages, {}, [](auto& page) { return page.collected.size(); });
    TimeAnalysis(largest.collected, kPageUrl, 1); // loads the configuration

    ptrdiff_t peak = 0;
    {
        HeapUse use;
        TimeAnalysis(largest.collected, kPageUrl, 1);
        peak = use.Peak();
    }
    return {static_cast<double>(peak), static_cast<double>(largest.collected.size() * sizeof(wchar_t)), "bytes",
            largest.name};
}

const Benchmark kBenchmark("page_memory", 8, Measure);

} // namespace
} // namespace hexpane::bench
