/*
 * Measures how fast an engine page classifies URLs against a large block list, beside WinInet's
 * cracking of the same URLs. Some of the input's URLs are replaced by ones on listed domains, and
 * the sink counts the known phishing verdicts, which must equal the number replaced after every
 * run.
 */
#include "bench/Benchmark.h"
#include "bench/LargeBlockList.h"
#include "phishing/engine/ZPEXControl.h"
#include "standins/services/publisher/LoadedConfiguration.h"

#include <random>

namespace hexpane::bench {
namespace {

struct CountingSink final : CObject<IZPEXScanSink> {
    void OnScanError(RequestId, ScanError, const wchar_t*) override {}
    void OnPageResult(RequestId, IZPEXScanResult*) override {}

    void OnURLResult(RequestId, IZPEXScanResult* result) override
    {
        Verdict verdict{};
        result->GetVerdict(&verdict);
        blocked += verdict == Verdict::KnownPhishing;
    }

    size_t blocked = 0;
};

RefPtr<IZPEXPage> MakePage()
{
    const ConfigurationPair pair{MakeObject<ConfigurationHolder>(), MakeObject<IndicatorsDataHolder>()};
    RefPtr<IZPEXControl> control;
    RefPtr<IZPEXPage> page;
    // The chain stops at the first failure, so a page is asked for only when the image was read
    // and the control exists.
    if (!standin::ReadImage(standin::CompileDescription(DescribeList()), *pair.configuration, *pair.indicators) ||
        FAILED(CZPEXControl::CreateInstance(control.Put())) || FAILED(control->CreatePage(page.Put())))
        throw std::runtime_error("the engine does not start");
    static_cast<CZPEXControl&>(*control).SetConfiguration(pair);
    return page;
}

Measurement Measure(const Input& input)
{
    std::vector<std::wstring> urls = input.urls;
    // Default-seeded, so every run picks the same sequence of domains.
    std::mt19937 random;
    size_t listed = 0;
    // If kLookupsPerHit were 4, ten URLs would have indices 0, 4 and 8 replaced, and listed would
    // be 3. A domain drawn twice counts twice, as the sink counts results and not domains.
    for (size_t i = 0; i < urls.size(); i += kLookupsPerHit, ++listed)
        urls[i] = L"https://www." + ListedDomain(random() % kListedDomains) + L"/account/login.html?session=1";

    const RefPtr<IZPEXPage> page = MakePage();
    const auto sink = MakeObject<CountingSink>();
    const auto checkAll = [&] {
        // One sink serves all runs, so without this the second run would compare a doubled count.
        // The comparison below also needs every result to have arrived by the time the loop ends.
        sink->blocked = 0;
        for (const std::wstring& url : urls)
            page->ClassifyURL(1, 1, url.c_str(), sink.Get());
        if (sink->blocked != listed)
            throw std::runtime_error("the wrong URLs are blocked");
    };
    return CompareTimes(urls.size(), checkAll, [&] { CrackWithWinInet(urls); });
}

const Benchmark kBenchmark("url_check", 12, Measure);

} // namespace
} // namespace hexpane::bench
