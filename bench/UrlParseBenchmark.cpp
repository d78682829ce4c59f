/*
 * Measures how fast UrlParser takes the input's URLs apart, with a fresh parser for each, beside
 * WinInet's cracking of the same URLs.
 */
#include "bench/Benchmark.h"
#include "phishing/url/UrlParser.h"

namespace hexpane::bench {
namespace {

Measurement Measure(const Input& input)
{
    const auto parseAll = [&] {
        for (const std::wstring& url : input.urls) {
            UrlParser parser;
            parser.parse(url);
            Use(parser);
        }
    };
    return CompareTimes(input.urls.size(), parseAll, [&] { CrackWithWinInet(input.urls); });
}

const Benchmark kBenchmark("url_parse", 4, Measure);

} // namespace
} // namespace hexpane::bench
