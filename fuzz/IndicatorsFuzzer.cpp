/*
 * Reads arbitrary bytes as an indicator set and evaluates it on one fixed page. The page and its
 * configuration are built on the first input and shared by all later ones; between the two passes
 * only the live mode is switched. Evaluate runs the stages in order over a single result vector
 * and then combines the scores. It checks that stages keep to their own results, that verdict and
 * score are in range, that the URL's password does not show up in the results, and that the
 * dominant category comes from a match.
 */
#include "fuzz/FuzzInput.h"
#include "phishing/page/DOMDataExtraction.h"
#include "phishing/url/UrlParser.h"
#include "standins/services/publisher/LoadedConfiguration.h"
#include "tests/support/CollectedString.h"

#include <algorithm>

// The input is the end of an image, from its indicator set on. What could be read of it is evaluated on a page that has
// something for every method, in live mode and in test mode.
namespace hexpane::fuzz {
namespace {

// These entries meet the page that MakePage builds: its host is on the safe list, its images lie
// on bank.test, and its text holds "My Bank" and "pin". Changing one side alone can leave
// indicators with nothing to find.
constexpr char kLists[] = R"({
    "blockList": ["drop.test"], "safeList": ["login.mybank.co.de"], "trustedDomainSites": ["bank.test"],
    "trustedDomains": [{"key": "bank", "hosts": ["bank.test"], "words": ["my bank"], "secondWords": ["pin"],
                        "letters": ["bank"]}]})";

// Writes a collected string and sends it through the real extraction, so the page has the form
// that the engine's own pages have. If extraction fails, the process aborts on the first input.
CPageAnalysisData MakePage(const Configuration& configuration)
{
    using Writer = test::CollectedString;
    const Writer::Items inputs{Writer::Input(L"text"), Writer::Input(L"text"),
                               Writer::Input(L"hidden", L"to", L"a@b.c"),
                               Writer::Input(L"hidden", L"redirect", L"http://bank.test/")};
    Writer::Items images;
    // The sizes run from 0 by 15 to 210 by 15, so the first image has no area.
    for (int i = 0; i < 8; ++i)
        images.push_back(Writer::Image(L"http://bank.test/a_files/logo" + std::to_wstring(i), 30 * i, 15));

    PageDomData input;
    input.m_bCollectedString = true;
    input.m_CollectedData = Writer()
                                .Text(L"BHTM", L"<form>your secret pin<input></form>")
                                .Text(L"BODY", L"From: geocities\rTo: you. act now . (c) My Bank Ltd")
                                .Objects(L"FRMS", {Writer::Form(L"post.php", inputs)})
                                .Objects(L"IMGS", images)
                                .Objects(L"ATGS", {Writer::Link(L"http://login.mybank.co.de/", L"Inbox")})
                                .Text(L"PSIG", L"2nIB")
                                .Text(L"HIST", L"http://mail.test/")
                                .Objects(L"SCPS", {Writer::Script(L"createpopup settimeout vuln_html")})
                                .Text(L"TITL", L"My Bank")
                                .Build();

    UrlParser url;
    Require(url.parse(L"http://me:pw@login.mybank.co.de/a/b.php?c=d"));
    CPageAnalysisData page;
    page.m_PageUrl = url.m_urlData;
    Cancellation never = Cancellation::Never();
    Require(DOMDataExtraction::ProcessPageData(input, configuration, page, page.m_PageUrl, false, never));
    return page;
}

void Evaluate(const IndicatorsData& set, const Configuration& configuration, CPageAnalysisData& page)
{
    Cancellation never = Cancellation::Never();
    std::vector<IndicatorResult> results(set.Count());
    for (uint32_t stage = 0; stage < kStageCount; ++stage) {
        // A stage may change only the results of its own indicators. While stage 1 runs, the
        // result of a stage 0 indicator must stay equal to this copy, and the vector must keep its
        // size.
        const std::vector<IndicatorResult> before = results;
        set.Evaluate(configuration, page, stage, results, never);
        Require(results.size() == before.size());
        for (size_t i = 0; i < results.size(); ++i)
            Require(set.Indicators()[i].rule.category.stage == stage || results[i] == before[i]);
    }

    const CombinedScore outcome = set.CombineScore(results, never);
    // Any other verdict aborts, and Trusted is accepted only together with the decisive flag.
    Require(outcome.verdict == Verdict::SuspectedPhishing || outcome.verdict == Verdict::NotPhishing ||
            (outcome.verdict == Verdict::Trusted && outcome.decisive));

    // The image can hold any float, NaN included, so the score is held to 0 to 1 only when both
    // values of every indicator are within 1e-6 to 1. A single value of 0 or 2 lifts the demand.
    // An empty set meets the condition, so its score is checked as well.
    const auto isProbability = [](float value) { return value >= 1e-6F && value <= 1; };
    const auto hasProbabilities = [&](const Indicator& indicator) {
        return isProbability(indicator.ifMatched.value) && isProbability(indicator.ifNotMatched.value);
    };
    if (std::ranges::all_of(set.Indicators(), hasProbabilities))
        Require(outcome.score >= 0 && outcome.score <= 1);

    // The page's URL has a password, which nothing else on the page spells. Any operand that spells the credentials
    // is a URL too, and loses them as well.
    for (const IndicatorResult& result : results) {
        Require(result.foundText.find(L"pw") == std::wstring::npos);
        Require(result.detailText.find(L"://me:pw@") == std::wstring::npos);
    }

    const std::wstring category = set.GetDominantCategory(results);
    // An empty category is accepted even if something matched, but one that is named must be the
    // detail text of a matched result.
    Require(category.empty() || std::ranges::any_of(results, [&](const IndicatorResult& result) {
                return result.matched && result.detailText == category;
            }));
}

void Run(std::span<const uint8_t> image)
{
    static standin::LoadedConfiguration loaded(kLists);
    // Must stand behind loaded, whose configuration the extraction uses.
    static CPageAnalysisData page = MakePage(loaded.configuration);

    MemoryFile file(MemoryFile::Mode::Read, MemoryFile::Strings::Scrambled);
    file.LoadBytes(image);
    IndicatorsData set;
    set.Read(file);
    for (const bool liveMode : {true, false}) {
        // Set before each pass, because the previous input left the shared configuration in test
        // mode.
        loaded.configuration.m_bLiveMode = liveMode;
        Evaluate(set, loaded.configuration, page);
    }
}

} // namespace
} // namespace hexpane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hexpane::fuzz::Run({data, size});
    return 0;
}
