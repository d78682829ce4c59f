/*
 * Turns the results of an evaluated page into a verdict with a score, and picks the category text
 * to show for it. The score multiplies the selected weights into one product and their complements
 * into another, then takes the first product's share of the sum. Both passes pair results with
 * indicators by index, so the results must keep the order of the set.
 */
#include "base/diagnostics/ErrorEvent.h"
#include "base/diagnostics/Trace.h"
#include "base/text/WordCounter.h"
#include "phishing/scoring/IndicatorsData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hexpane {
namespace {

constexpr float kPhishingThreshold = 0.89F;

// A product of floats with its exponent kept apart, so that it cannot underflow. Powers of two do not affect rounding:
// it has the same digits as the plain product, for as long as that one has them all.
class Product {
public:
    void MultiplyBy(float factor)
    {
        int exponent = 0;
        m_fraction = std::frexp(m_fraction * factor, &exponent);
        // For an infinity or NaN, frexp leaves the exponent unspecified, so nothing is added.
        m_exponent += std::isfinite(m_fraction) ? exponent : 0;
    }

    // this / (this + other)
    float ShareBeside(const Product& other) const
    {
        // Measured in the larger exponent, the larger product keeps its fraction, so the sum
        // cannot underflow to zero.
        const int64_t unit = std::max(m_exponent, other.m_exponent);
        return InUnitsOf(unit) / (InUnitsOf(unit) + other.InUnitsOf(unit));
    }

private:
    float InUnitsOf(int64_t exponent) const
    {
        // At this distance ldexp already gives zero, and the limit keeps the difference within an
        // int.
        constexpr int64_t kBelowEveryFloat = -200;
        return std::ldexp(m_fraction, static_cast<int>(std::max(m_exponent - exponent, kBelowEveryFloat)));
    }

    float m_fraction = 1;
    int64_t m_exponent = 0;
};

} // namespace

CombinedScore IndicatorsData::CombineScore(std::span<const IndicatorResult> results, Cancellation& stop) const
{
    const std::span<const Indicator> indicators = Indicators();
    // The test switch may have emptied both, and then the counts agree by accident.
    if (results.size() != indicators.size() || m_withdrawn) {
        Trace(Severity::Error, L"Cannot combine {} results for {} indicators", results.size(), indicators.size());
        ReportErrorEvent(kGeneralFailure);
        return {.verdict = Verdict::Undecided, .score = 0, .decisive = true};
    }

    Product phishing;
    Product harmless;
    for (size_t i = 0; i < indicators.size() && !stop.IsRequested(); ++i) {
        const float weight = (results[i].matched ? indicators[i].ifMatched : indicators[i].ifNotMatched).value;
        // An invalid result is skipped before its weight can decide. Among deciding weights, the
        // first in set order wins.
        if (!results[i].valid || weight == Weight::kNeutral)
            continue;
        if (weight == Weight::kDecidesPhishing)
            return {.verdict = Verdict::SuspectedPhishing, .score = 1, .decisive = true};
        if (weight == Weight::kDecidesNotPhishing)
            return {.verdict = Verdict::NotPhishing, .score = 0, .decisive = true};
        if (weight == Weight::kDecidesTrusted)
            return {.verdict = Verdict::Trusted, .score = 0, .decisive = true};
        phishing.MultiplyBy(weight);
        harmless.MultiplyBy(1 - weight);
    }

    // Weights 0.9 and 0.8 give 0.72 / (0.72 + 0.02), about 0.97, which is suspected phishing. With
    // no weight multiplied, both products are 1 and the score is 0.5, which is not.
    const float score = phishing.ShareBeside(harmless);
    return {.verdict = score > kPhishingThreshold ? Verdict::SuspectedPhishing : Verdict::NotPhishing, .score = score};
}

std::wstring IndicatorsData::GetDominantCategory(std::span<const IndicatorResult> results) const
{
    const std::span<const Indicator> indicators = Indicators();
    WordCounter categories;
    std::wstring_view favourite;
    int32_t lowestPriority = std::numeric_limits<int32_t>::max();
    for (size_t i = 0; i < std::min(indicators.size(), results.size()); ++i) {
        const int32_t priority = indicators[i].rule.priority;
        if (!results[i].matched || priority < 1 || results[i].detailText.empty())
            continue;
        categories.Add(results[i].detailText);
        // Strictly less, so among equal priorities the earliest text stays the favourite.
        if (priority < lowestPriority) {
            lowestPriority = priority;
            favourite = results[i].detailText;
        }
    }

    WordCounter::Entry dominant{};
    for (const WordCounter::Entry& category : categories.InOrder()) {
        // The favourite only breaks ties: two hits each go to the favourite, but three hits beat
        // its two.
        if (category.count > dominant.count || (category.count == dominant.count && category.word == favourite))
            dominant = category;
    }
    return std::wstring(dominant.word);
}

} // namespace hexpane
