/*
 * Loads the sample configuration, checks that the counts and lists of a page record agree, and
 * scores the record stage by stage. A fuzzer loads the samples, has its record checked and passes
 * both to Evaluate. A broken property ends the process through Require.
 */
#pragma once

#include "fuzz/FuzzInput.h"
#include "phishing/page/PageAnalysisData.h"
#include "standins/services/publisher/LoadedConfiguration.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

// What the page fuzzers share: the sample configuration, and what must hold of every page record and its evaluation.
namespace hexpane::fuzz {

inline std::shared_ptr<const standin::LoadedConfiguration> LoadSamples(bool liveMode)
{
    std::ifstream file(HEXPANE_SAMPLES_DIR "/configuration.json");
    auto samples =
        std::make_shared<standin::LoadedConfiguration>(std::string(std::istreambuf_iterator<char>(file), {}));
    // Has to be set here, because the samples are const for whoever receives them. Each mode
    // therefore needs an object of its own.
    samples->configuration.m_bLiveMode = liveMode;
    return samples;
}

inline void CheckRecord(const CPageAnalysisData& page)
{
    // The three kinds must add up to all links: of 5 links with 2 in m_HttpLinks and 1 in
    // m_BadLinks, 2 must be relative.
    Require(page.m_Links.size() == page.m_HttpLinks.size() + page.m_BadLinks.size() + page.m_RelativeLinks.size());
    Require(page.m_nLinkStatistic <= page.m_HttpLinks.size() && page.m_nImageStatistic <= page.m_ImageUrls.size());
    Require(page.m_ImageWidths.size() == page.m_ImageSources.size() &&
            page.m_ImageHeights.size() == page.m_ImageSources.size() && page.m_nImageArea >= 0);
    // Looks for a neighbour that does not rise, so the paths must be sorted and without
    // duplicates: "a", "b" passes, while "a", "a" and "b", "a" fail.
    Require(std::ranges::adjacent_find(page.m_ImagePaths, std::greater_equal()) == page.m_ImagePaths.end());
    Require(page.m_nSourcedScripts == std::ssize(page.m_ScriptSources));
    // cmp_less_equal compares by value even if one side is signed and the other is not.
    Require(page.m_nPasswordForms <= page.m_nFormsWithInputs &&
            std::cmp_less_equal(page.m_nFormsWithInputs, CountForms(page.m_Forms)));
    // A hidden input without name or value may be counted and not kept.
    for (const FormRecord& form : page.m_Forms)
        Require(form.m_HiddenNames.size() == form.m_HiddenValues.size() &&
                form.m_nHiddenInputs >= std::ssize(form.m_HiddenNames));
    // An entry refers to a piece of the body text, so one at position 10 with length 4 needs at
    // least 14 units.
    for (const WordEntry& word : page.m_TextData.m_BodyWords.Entries())
        Require(word.position + word.length <= page.m_TextData.m_BodyText.size());
}

inline void Evaluate(const standin::LoadedConfiguration& samples, CPageAnalysisData& page)
{
    Cancellation never = Cancellation::Never();
    // Kept across the stages, so each combined score also draws on the results of the stages
    // before it.
    std::vector<IndicatorResult> results(samples.indicators.Count());
    for (uint32_t stage = 0; stage < kStageCount; ++stage) {
        samples.indicators.Evaluate(samples.configuration, page, stage, results, never);
        const CombinedScore outcome = samples.indicators.CombineScore(results, never);
        // The verdict must be decided after every stage, the first included, and not just at the
        // end.
        Require(outcome.verdict != Verdict::Undecided && outcome.score >= 0 && outcome.score <= 1);
    }
    samples.indicators.GetDominantCategory(results);
}

} // namespace hexpane::fuzz
