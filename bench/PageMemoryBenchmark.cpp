#include "base/platform/ScopeExit.h"
#include "bench/PageAnalysis.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace hexpane::bench {
namespace {

// What is held through operator new, while this benchmark runs. No other thread runs then.
struct HeapUse {
    ptrdiff_t now = 0;
    ptrdiff_t peak = 0;
};
HeapUse* g_heapUse = nullptr;

void Count(void* block, int sign)
{
    if (g_heapUse && block) {
        g_heapUse->now += sign * static_cast<ptrdiff_t>(_msize(block));
        g_heapUse->peak = std::max(g_heapUse->peak, g_heapUse->now);
    }
}

// The engine's own copy of the string counts too.
Measurement Measure(const Input& input)
{
    const std::vector<CollectedPage> pages = ReadCollectedPages(input);
    const CollectedPage& largest =
        *std::ranges::max_element(pages, {}, [](auto& page) { return page.collected.size(); });
    TimeAnalysis(largest.collected, kPageUrl, 1); // loads the configuration

    HeapUse use;
    {
        g_heapUse = &use;
        const ScopeExit stopCounting([] { g_heapUse = nullptr; });
        TimeAnalysis(largest.collected, kPageUrl, 1);
    }
    return {static_cast<double>(use.peak), static_cast<double>(largest.collected.size() * sizeof(wchar_t)), "bytes",
            largest.name};
}

const Benchmark kBenchmark("page_memory", 8, Measure);

} // namespace
} // namespace hexpane::bench

void* operator new(size_t size)
{
    void* block = std::malloc(std::max<size_t>(size, 1));
    if (!block)
        throw std::bad_alloc();
    hexpane::bench::Count(block, 1);
    return block;
}

void operator delete(void* block) noexcept
{
    hexpane::bench::Count(block, -1);
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    operator delete(block);
}
