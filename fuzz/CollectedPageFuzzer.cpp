#include "fuzz/FuzzInput.h"
#include "phishing/page/DOMDataExtraction.h"
#include "phishing/url/UrlParser.h"
#include "standins/services/publisher/LoadedConfiguration.h"

#include <algorithm>
#include <fstream>
#include <iterator>

// The input is a page's URL, a line feed, and its collected string. The page goes through extraction and all stages of
// the sample indicators: once as a frame, and once as both frames of a whole page.
namespace hexpane::fuzz {
namespace {

using standin::LoadedConfiguration;

std::shared_ptr<const LoadedConfiguration> LoadSamples()
{
    std::ifstream file(HEXPANE_SAMPLES_DIR "/configuration.json");
    return std::make_shared<LoadedConfiguration>(std::string(std::istreambuf_iterator<char>(file), {}));
}

void CheckRecord(const CPageAnalysisData& page)
{
    Require(page.m_Links.size() == page.m_HttpLinks.size() + page.m_BadLinks.size() + page.m_RelativeLinks.size());
    Require(page.m_nLinkStatistic <= page.m_HttpLinks.size() && page.m_nImageStatistic <= page.m_ImageUrls.size());
    Require(page.m_ImageWidths.size() == page.m_ImageSources.size() &&
            page.m_ImageHeights.size() == page.m_ImageSources.size() && page.m_nImageArea >= 0);
    Require(std::ranges::adjacent_find(page.m_ImagePaths, std::greater_equal()) == page.m_ImagePaths.end());
    Require(page.m_nSourcedScripts == std::ssize(page.m_ScriptSources));
    Require(page.m_nPasswordForms <= page.m_nFormsWithInputs && page.m_nFormsWithInputs <= std::ssize(page.m_Forms));
    for (const FormRecord& form : page.m_Forms)
        Require(form.m_nHiddenInputs == std::ssize(form.m_HiddenNames) &&
                form.m_nHiddenInputs == std::ssize(form.m_HiddenValues));
    for (const WordEntry& word : page.m_TextData.m_BodyWords.Entries())
        Require(word.position + word.length <= page.m_TextData.m_BodyText.size());
}

void Evaluate(const LoadedConfiguration& samples, CPageAnalysisData& page, Cancellation& never)
{
    std::vector<IndicatorResult> results(samples.indicators.Count());
    for (uint32_t stage = 0; stage < kStageCount; ++stage) {
        samples.indicators.Evaluate(samples.configuration, page, stage, results, never);
        const CombinedScore outcome = samples.indicators.CombineScore(results, never);
        Require(outcome.verdict != Verdict::Undecided && outcome.score >= 0 && outcome.score <= 1);
    }
    samples.indicators.GetDominantCategory(results);
}

void Run(std::wstring_view text)
{
    static const auto samples = LoadSamples();
    const size_t lineEnd = text.find(L'\n');
    UrlParser url;
    if (lineEnd == std::wstring_view::npos || !url.parse(text.substr(0, lineEnd)))
        return;

    PageDomData input;
    input.m_bCollectedString = true;
    input.m_CollectedData = text.substr(lineEnd + 1);
    CPageAnalysisData frame;
    frame.m_pConfiguration = {samples, &samples->configuration};
    frame.m_PageUrl = frame.m_SecondUrl = url.m_urlData;

    Cancellation never = Cancellation::Never();
    const bool read =
        DOMDataExtraction::ProcessPageData(input, samples->configuration, frame, frame.m_PageUrl, false, never);
    Require(read == frame.m_bComplete && frame.m_Forms.size() <= text.size());
    CheckRecord(frame);
    Evaluate(*samples, frame, never);

    CPageAnalysisData whole;
    Require(whole.Append(frame) && whole.Append(frame));
    whole.m_bEndOfPage = true;
    CheckRecord(whole);
    Evaluate(*samples, whole, never);
}

} // namespace
} // namespace hexpane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hexpane::fuzz::Run(hexpane::fuzz::AsText({data, size}));
    return 0;
}
