/*
 * Reads collected pages from a folder and times the phishing analysis on them, from the raw string
 * to the dominant category. Analyse loads the sample configuration once and runs AnalyseWith under
 * the clock. The time spent reading cached scripts is gathered in a global on the way and reported
 * apart from our own. TimeAnalysis repeats this and keeps the best times.
 */
#include "bench/PageAnalysis.h"

#include "base/platform/Handles.h"
#include "base/platform/Path.h"
#include "phishing/page/DOMDataExtraction.h"
#include "phishing/url/UrlParser.h"
#include "standins/services/publisher/LoadedConfiguration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace hexpane::bench {
namespace {

// The script reader is passed on as a function that takes just a URL, so it leaves its time here.
// Two analyses at once would mix their sums.
double g_urlCacheSeconds = 0;

std::wstring ReadCachedScriptTimed(const std::wstring& url)
{
    std::wstring text;
    g_urlCacheSeconds += SecondsFor([&] { text = ReadCachedScript(url); });
    return text;
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::optional<std::string> bytes = ReadWholeFile(path.wstring());
    if (!bytes)
        throw std::runtime_error("cannot read " + path.string());
    return std::move(*bytes);
}

void AnalyseWith(const std::shared_ptr<standin::LoadedConfiguration>& samples, PageDomData& input,
                 std::wstring_view url, WaitHandle stopEvent)
{
    UrlParser parser;
    parser.parse(url);
    CPageAnalysisData page;
    page.m_pConfiguration = {samples, &samples->configuration};
    page.m_PageUrl = page.m_SecondUrl = parser.m_urlData;

    Cancellation stop(stopEvent);
    if (!DOMDataExtraction::ProcessPageData(input, samples->configuration, page, page.m_PageUrl, false, stop,
                                            ReadCachedScriptTimed))
        throw std::runtime_error("a collected string does not parse to its end");

    // The same results go through every stage, since the score and the category are drawn from all
    // that has been gathered so far.
    std::vector<IndicatorResult> results(samples->indicators.Count());
    for (uint32_t stage = 0; stage < kStageCount; ++stage) {
        samples->indicators.Evaluate(samples->configuration, page, stage, results, stop);
        if (samples->indicators.CombineScore(results, stop).verdict == Verdict::Undecided)
            throw std::runtime_error("the evaluation of a page failed");
    }
    Use(samples->indicators.GetDominantCategory(results));
}

} // namespace

std::vector<CollectedPage> ReadCollectedPages(const Input& input)
{
    std::vector<CollectedPage> pages;
    // A copy, because replace_extension below changes it. For a.collected the seconds come from
    // a.seconds, and the name is a.
    for (std::filesystem::path file : std::filesystem::directory_iterator(input.pagesFolder)) {
        if (file.extension() != L".collected")
            continue;
        const std::string bytes = ReadBytes(file);
        // Two bytes make a unit on Windows, and an odd byte at the end is dropped.
        std::wstring collected(bytes.size() / sizeof(wchar_t), L'\0');
        std::memcpy(collected.data(), bytes.data(), collected.size() * sizeof(wchar_t));
        const double seconds = std::stod(ReadBytes(file.replace_extension(L".seconds")));
        pages.push_back({file.stem().string(), std::move(collected), seconds});
    }
    if (pages.empty())
        throw std::runtime_error("there are no collected pages");
    return pages;
}

PageDomData AsInput(const std::wstring& collected)
{
    PageDomData input;
    input.m_bCollectedString = true;
    input.m_CollectedData = collected;
    return input;
}

AnalysisTime Analyse(PageDomData& input, std::wstring_view url)
{
    // Loaded by the first call before its clock starts, so no measurement includes it.
    static const auto samples =
        std::make_shared<standin::LoadedConfiguration>(ReadBytes(HEXPANE_SAMPLES_DIR "/configuration.json"));
    // Nothing here sets this event, so it does not cut an analysis short.
    static const UniqueHandle stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));

    g_urlCacheSeconds = 0;
    const double seconds = SecondsFor([&] { AnalyseWith(samples, input, url, stopEvent.Get()); });
    // Of 0.5 s in all with 0.2 s in the cache, 0.3 s are ours.
    return {seconds - g_urlCacheSeconds, g_urlCacheSeconds};
}

AnalysisTime TimeAnalysis(const std::wstring& collected, std::wstring_view url, int rounds)
{
    AnalysisTime best{HUGE_VAL, HUGE_VAL};
    for (int round = 0; round < rounds; ++round) {
        // Analyse may change its input, so each round gets a new one, made outside the clock.
        PageDomData input = AsInput(collected);
        const AnalysisTime time = Analyse(input, url);
        // The two minima are taken separately and can come from different rounds.
        best = {std::min(best.ours, time.ours), std::min(best.urlCache, time.urlCache)};
    }
    return best;
}

} // namespace hexpane::bench
