#pragma once

#include "bench/Benchmark.h"
#include "phishing/page/PageDomData.h"

// What the page benchmarks share.
namespace hexpane::bench {

inline constexpr std::wstring_view kPageUrl = L"http://www.bench.example/articles/page.html";

struct CollectedPage {
    std::string name;
    std::wstring collected;
    double parserSeconds; // that Chromium's DOMParser took for its HTML
};

// The pages that collect-pages.mjs has left in the input's folder.
std::vector<CollectedPage> ReadCollectedPages(const Input& input);

struct AnalysisTime {
    double ours;     // seconds, without those in the URL cache
    double urlCache; // seconds
};

// Takes a collected string to its verdict as the engine does, but through all stages of the sample indicators, whatever
// one of them decides. Throws when the string does not parse to its end.
AnalysisTime Analyse(PageDomData& input, std::wstring_view url);

PageDomData AsInput(const std::wstring& collected);

// The best of some rounds.
AnalysisTime TimeAnalysis(const std::wstring& collected, std::wstring_view url, int rounds);

} // namespace hexpane::bench
