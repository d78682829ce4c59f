#pragma once

#include "base/platform/Cancellation.h"
#include "phishing/scoring/IndicatorResult.h"
#include "phishing/scoring/Indicators.h"
#include "phishing/scoring/Verdict.h"

#include <atomic>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane {

class Configuration;
class CPageAnalysisData;

struct CombinedScore {
    Verdict verdict = Verdict::Undecided;
    float score = 0;       // the probability of phishing
    bool decisive = false; // no later stage can change the verdict
};

// The indicator set of a configuration. One thread fills it; after that, any number of threads may use it.
class IndicatorsData {
public:
    static constexpr uint8_t kVersion = 1;

    IndicatorsData() = default;
    virtual ~IndicatorsData() = default;
    IndicatorsData(const IndicatorsData&) = delete;
    IndicatorsData& operator=(const IndicatorsData&) = delete;

    // Both append to what the set holds.
    bool Read(MemoryFile& file);
    void Add(Indicator indicator) { m_indicators.push_back(std::move(indicator)); }

    void Clear();

    std::span<const Indicator> Indicators() const { return m_withdrawn ? std::span<const Indicator>() : m_indicators; }
    size_t Count() const { return Indicators().size(); }

    // Fills the results of the indicators of one stage. The caller makes Count() fresh results and carries them through
    // all stages of a page. Never throws: after an exception the results are empty, which fails CombineScore.
    // Of the page, only m_bTextAsImages may change.
    void Evaluate(const Configuration& configuration, CPageAnalysisData& page, uint32_t stage,
                  std::vector<IndicatorResult>& results, Cancellation& stop) const;

    // Folds the outcomes of a rule's expressions. All but `matched` is moved out of the first.
    static IndicatorResult CombineRuleResults(std::span<IndicatorResult> records, RuleKind kind);

    // The naive-Bayes product of the weights that the valid results select, unless one of the weights decides alone.
    CombinedScore CombineScore(std::span<const IndicatorResult> results, Cancellation& stop) const;

    // The most frequent detail text among the matched indicators that have a priority; empty when there is none.
    std::wstring GetDominantCategory(std::span<const IndicatorResult> results) const;

    // False for a number outside the set.
    bool IsIndicatorMatched(int64_t number, std::span<const IndicatorResult> results) const;

    static void TraceIndicatorResult(size_t number, std::wstring_view foundText, std::wstring_view detailText);

private:
    void ApplyTestSwitch() const;

    std::vector<Indicator> m_indicators;

    // The test switch empties a set that other threads may be evaluating, so it only hides the indicators.
    mutable std::atomic<bool> m_withdrawn = false;
};

} // namespace hexpane
