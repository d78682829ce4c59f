/*
 * Keeps the list of benchmarks, times two pieces of work against each other and makes up URLs to
 * run them on. A Benchmark enters itself in the list as it is constructed, so All() finds it
 * without anyone naming it. CompareTimes goes through SecondsFor for every run, so both sides are
 * timed the same way. The made-up URLs come from a generator with a fixed seed.
 */
#include "bench/Benchmark.h"

#include "base/diagnostics/HighResStopwatch.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <limits>
#include <random>

namespace hexpane::bench {
namespace {

std::wstring MakeUpWord(std::mt19937& random)
{
    std::wstring word(3 + random() % 9, L'a');
    for (wchar_t& letter : word)
        letter += static_cast<wchar_t>(random() % 26);
    return word;
}

std::wstring MakeUpUrl(std::mt19937& random)
{
    const auto oneIn = [&](unsigned cases) { return random() % cases == 0; };
    std::wstring url = oneIn(4) ? L"http://" : L"https://";
    url += oneIn(2) ? L"www." : L"";
    url += oneIn(4) ? MakeUpWord(random) + L'.' : L"";
    url += MakeUpWord(random);
    url += oneIn(3) ? L".example" : L".test";
    url += oneIn(50) ? L":8080/" : L"/";
    for (auto folders = random() % 4; folders; --folders)
        url += MakeUpWord(random) + L'/';
    url += oneIn(30) ? L"Annual%20Report-" : L"";
    url += oneIn(2) ? MakeUpWord(random) + L".html" : L"";
    url += oneIn(6) ? L"?lang=en&id=" + std::to_wstring(random()) : L"";
    return url;
}

} // namespace

double SecondsFor(const std::function<void()>& work)
{
    CHighResStopwatch stopwatch;
    stopwatch.Start();
    work();
    return stopwatch.ElapsedMilliseconds() / 1000;
}

Benchmark::Benchmark(const char* benchmarkName, double goalRatio, Measure measurer)
    : name(benchmarkName), goal(goalRatio), measure(measurer)
{
    // Only the address is kept, so a benchmark has to live for as long as the list is read.
    All().push_back(this);
}

std::vector<const Benchmark*>& Benchmark::All()
{
    // Built at the first call, so a constant in another file can enter itself whatever order the
    // files are initialised in.
    static std::vector<const Benchmark*> all;
    return all;
}

Measurement CompareTimes(size_t items, const std::function<void()>& ours, const std::function<void()>& reference)
{
    constexpr int kLeastRounds = 5;
    constexpr double kLeastSeconds = 1;

    Measurement best{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    CHighResStopwatch total;
    total.Start();
    // Both limits must be reached: rounds of 300 ms stop after the fifth, at 1.5 s, while rounds
    // of 100 ms go on to the tenth.
    for (int round = 0; round < kLeastRounds || total.ElapsedMilliseconds() < kLeastSeconds * 1000; ++round) {
        best.ours = std::min(best.ours, SecondsFor(ours) / static_cast<double>(items));
        best.reference = std::min(best.reference, SecondsFor(reference) / static_cast<double>(items));
    }
    return best;
}

void CrackWithWinInet(const std::vector<std::wstring>& urls)
{
    for (const std::wstring& url : urls) {
        // A length without a buffer asks for a pointer into the URL.
        URL_COMPONENTSW parts{};
        parts.dwStructSize = sizeof parts;
        parts.dwSchemeLength = parts.dwUserNameLength = parts.dwPasswordLength = 1;
        parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
        InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts);
    }
}

std::vector<std::wstring> MakeUpUrls(size_t count)
{
    // The default seed is a constant, so a longer list begins with the same URLs as a shorter one.
    std::mt19937 random;
    std::vector<std::wstring> urls(count);
    for (std::wstring& url : urls)
        url = MakeUpUrl(random);
    return urls;
}

} // namespace hexpane::bench
