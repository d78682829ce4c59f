/*
 * Loads and empties the indicator set, answers whether a numbered indicator matched, and traces a
 * hit.
 */
#include "phishing/scoring/IndicatorsData.h"

#include "base/diagnostics/ExecutionTimeTrace.h"
#include "phishing/storage/Record.h"

#include <algorithm>
#include <utility>

namespace hexpane {

bool IndicatorsData::Read(MemoryFile& file)
{
    const CExecutionTimeTrace timer(L"Loading IndicatorsData");
    RecordReader record(file, "IndicatorsData::Read");
    return record.Version(kVersion) && record.Fields(m_indicators);
}

void IndicatorsData::Clear()
{
    // Lifting the withdrawal too lets indicators loaded afterwards be seen again.
    m_indicators.clear();
    m_withdrawn = false;
}

bool IndicatorsData::IsIndicatorMatched(int64_t number, std::span<const IndicatorResult> results) const
{
    // The smaller size is the bound: with 60 indicators and 54 results, 53 is read and 54 answers
    // false. A withdrawn set counts zero, so every number answers false.
    return number >= 0 && std::cmp_less(number, std::min(Count(), results.size())) && results[number].matched;
}

void IndicatorsData::TraceIndicatorResult(size_t number, std::wstring_view foundText, std::wstring_view detailText)
{
    constexpr size_t kLastNumberedIndicator = 125;
    if (number <= kLastNumberedIndicator)
        Trace(Severity::Information, L"Indicator {} fired: found '{}', detail '{}'", number, foundText, detailText);
    else
        Trace(Severity::Information, L"A later indicator fired: found '{}', detail '{}'", foundText, detailText);
}

} // namespace hexpane
