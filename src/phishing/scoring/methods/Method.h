#pragma once

#include "base/platform/Cancellation.h"
#include "phishing/scoring/AnalysisFieldValue.h"
#include "phishing/scoring/IndicatorsData.h"

#include <span>
#include <string_view>

// What every detection method is given, and how it answers. A method keeps no state, and lets exceptions pass to the
// evaluation.
namespace hexpane::ComplexMethods {

// What stays the same through a stage.
struct Evaluation {
    bool IsMatched(int64_t indicator) const { return indicators.IsIndicatorMatched(indicator, results); }

    const Configuration& configuration;
    CPageAnalysisData& page; // only TextAsImages writes to it
    const IndicatorsData& indicators;
    std::span<const IndicatorResult> results; // fresh for the indicators that have not been evaluated
    Cancellation& stop;                       // after a stop, what a method says is thrown away
};

struct Input : Evaluation {
    const AnalysisFieldValue& field;
    const ExpressionValue& operand;
};

// Fills the record of an expression. A rule keeps the texts of its first expression only, and a text may be the whole
// page, so those of the others are never copied.
class Finding {
public:
    Finding(IndicatorResult& record, bool keepsTexts) : m_record(record), m_keepsTexts(keepsTexts) {}

    void Match(std::wstring_view detail = {})
    {
        m_record.matched = true;
        SetDetail(detail);
    }

    void MatchIf(bool matched) { m_record.matched = matched; }
    bool IsMatched() const { return m_record.matched; }

    // For a method whose found text is its outcome.
    void Answer(bool matched)
    {
        MatchIf(matched);
        SetFound(matched ? L"true" : L"false");
    }

    void SetFound(std::wstring_view text)
    {
        if (m_keepsTexts)
            m_record.foundText = text;
    }

    void SetDetail(std::wstring_view text)
    {
        if (m_keepsTexts)
            m_record.detailText = text;
    }

private:
    IndicatorResult& m_record;
    bool m_keepsTexts;
};

using Method = void (*)(const Input& input, Finding& finding);

} // namespace hexpane::ComplexMethods
