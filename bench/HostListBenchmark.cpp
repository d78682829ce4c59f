/*
 * Measures the block list in two ways: how fast it finds a host, against a hash set of the same
 * domains, and how fast its published image loads, against merely reading the file. Both start
 * from DescribeList, so they work on the same million entries. The lookup checks that the two
 * lists agree before it times them.
 */
#include "base/platform/Path.h"
#include "base/platform/ScopeExit.h"
#include "bench/Benchmark.h"
#include "bench/HeapUse.h"
#include "bench/LargeBlockList.h"
#include "phishing/engine/ConfigurationMgr.h"
#include "phishing/url/UrlParser.h"
#include "standins/services/publisher/LoadedConfiguration.h"
#include "standins/services/publisher/Publisher.h"

#include <fmt/format.h>

#include <filesystem>
#include <random>
#include <unordered_set>

namespace hexpane::bench {
namespace {

// The hosts of the URLs, with one below a listed domain in place of every tenth.
std::vector<std::wstring> HostsToLookUp(const std::vector<std::wstring>& urls)
{
    std::mt19937 random;
    std::vector<std::wstring> hosts;
    for (const std::wstring& url : urls) {
        UrlParser parser;
        parser.parse(url);
        // Each pass adds one host, so the size is also the index of the URL: 0, 10, 20 and so on
        // become hits.
        if (hosts.size() % kLookupsPerHit == 0)
            hosts.push_back(L"www." + ListedDomain(random() % kListedDomains));
        else
            hosts.emplace_back(parser.m_urlData.m_hostLower);
    }
    return hosts;
}

// The rival at its best: it searches by views, and relies on its hosts being in lower case already.
class DomainSet {
public:
    DomainSet()
    {
        for (size_t number = 0; number < kListedDomains; ++number)
            m_domains.insert(ListedDomain(number));
    }

    bool ContainsHost(std::wstring_view host, std::wstring& name) const
    {
        while (!m_domains.contains(host)) {
            const size_t dot = host.find(L'.');
            if (dot == host.rfind(L'.'))
                return false;
            host.remove_prefix(dot + 1);
        }
        name = host;
        return true;
    }

private:
    struct Hash {
        using is_transparent = void;
        // Together with equal_to<>, the transparent hash lets contains take a view without making
        // a string for each step.
        size_t operator()(std::wstring_view text) const { return std::hash<std::wstring_view>()(text); }
    };

    std::unordered_set<std::wstring, Hash, std::equal_to<>> m_domains;
};

template <class List>
size_t CountHits(const List& list, const std::vector<std::wstring>& hosts)
{
    std::wstring name;
    size_t hits = 0;
    for (const std::wstring& host : hosts)
        hits += list.ContainsHost(host, name);
    return hits;
}

Measurement MeasureLookup(const Input& input)
{
    const standin::LoadedConfiguration loaded(DescribeList());
    const NetLocations& ours = loaded.configuration.m_blockList;
    const DomainSet reference;
    const std::vector<std::wstring> hosts = HostsToLookUp(input.urls);
    if (CountHits(ours, hosts) != CountHits(reference, hosts))
        throw std::runtime_error("the two lists disagree");

    return CompareTimes(hosts.size(), [&] { Use(CountHits(ours, hosts)); }, [&] { Use(CountHits(reference, hosts)); });
}

Measurement MeasureLoad(const Input&)
{
    // The process id keeps two runs at the same time from sharing a file.
    const std::wstring path =
        std::filesystem::temp_directory_path() / (L"rzpw" + std::to_wstring(GetCurrentProcessId()) + L".dat");
    standin::PublishToFile(standin::CompileDescription(DescribeList()), path);
    const ScopeExit removeFile([&] { DeleteFileW(path.c_str()); });

    const auto load = [&](Configuration& configuration, IndicatorsData& indicators) {
        if (!ConfigurationMgr::LoadConfigFile(path, configuration, indicators))
            throw std::runtime_error("the image does not load");
    };
    // One item, so the figures are for the whole file. Ours includes the release of the two
    // objects at the end of the lambda.
    Measurement result = CompareTimes(
        1,
        [&] {
            Configuration configuration;
            IndicatorsData indicators;
            load(configuration, indicators);
        },
        [&] { Use(ReadWholeFile(path).value()); });

    // All that the loaded image holds is charged to the entries of its list.
    HeapUse use;
    // Both are declared after the HeapUse and still live when Now() is read, so what the loader
    // has released by then does not count.
    Configuration configuration;
    IndicatorsData indicators;
    load(configuration, indicators);
    result.remark = fmt::format("{:.1f} bytes held an entry", static_cast<double>(use.Now()) / kListedDomains);
    return result;
}

// The lookup may take at most 0.6 of the set's time, and loading at most three times as long as
// reading.
const Benchmark kLookup("host_lookup", 0.6, MeasureLookup);
const Benchmark kLoad("config_load", 3, MeasureLoad);

} // namespace
} // namespace hexpane::bench
