#include "base/diagnostics/ErrorEvent.h"
#include "base/diagnostics/Guard.h"
#include "base/diagnostics/Trace.h"
#include "base/text/Url.h"
#include "base/url/UrlPasswords.h"
#include "phishing/page/PageAnalysisData.h"
#include "phishing/scoring/IndicatorsData.h"
#include "phishing/scoring/ScoringSettings.h"
#include "phishing/scoring/methods/ComplexMethods.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace hexpane {
namespace {

// Values of the setting "CauseException".
enum class TestSwitch : uint32_t {
    EmptyTheSet = 1,
    EmptyTheSetAndThrow = 2,
};

// One indicator that configurations have been published with is never evaluated. It is known by its place and shape.
bool IsRetired(size_t position, const IndicatorRule& rule)
{
    constexpr size_t kPosition = 53;
    constexpr std::array kReferences{14, 5, 8, 13, 16, 25, 66};
    const auto denies = [](const IndicatorExpression& expression, int32_t reference) {
        return expression.method.id == MethodId::IndicatorNotMatched && expression.value.integer == reference;
    };
    return position == kPosition && rule.expressions.size() == kReferences.size() + 1 &&
           std::ranges::equal(std::span(rule.expressions).first(kReferences.size()), kReferences, denies);
}

// A found text may be a list of URLs joined, which are read one by one.
void RemoveUrlPasswords(const AnalysisFieldValue& field, std::wstring& text)
{
    if (field.kind == AnalysisFieldValue::Kind::TextList && field.texts.Size() > 1 && text == field.texts.Joined()) {
        text.clear();
        for (size_t i = 0; i < field.texts.Size(); ++i)
            text += UrlWithoutPassword(field.texts[i]);
        return;
    }
    RemoveUrlPassword(text);
}

// Results are traced, summarised and dumped, and no method may bring a URL's password into them. A text that is a part
// of the page's URL (its URL, host, path, ...) is shown as the URL's shown record has that part, which knows every
// password that the engine reads in the URL; the password field gives none. Every other text comes from the page, and
// is one URL where the field holds URLs, and prose elsewhere.
void StripPasswords(IndicatorResult& record, const AnalysisFieldValue& field, FieldId id, const CPageAnalysisData& page)
{
    if (id == FieldId::UrlPassword) {
        if (!field.text.empty() && record.detailText == field.text)
            record.detailText.clear();
        record.foundText.clear();
    }
    const bool holdsUrls = id == FieldId::Links || id == FieldId::FormActions || id == FieldId::ImagePaths;
    // Methods on forms give a form's action, whatever field they look at.
    const auto isAction = [&](const std::wstring& text) {
        return std::ranges::any_of(page.m_Forms, [&](const FormRecord& form) { return form.m_Action == text; });
    };
    for (std::wstring* text : {&record.foundText, &record.detailText}) {
        if (text->empty())
            continue;
        if (const std::optional<std::wstring_view> shown = page.m_PageUrl.ShownPart(*text))
            *text = *shown;
        else if (holdsUrls)
            RemoveUrlPasswords(field, *text);
        else if (isAction(*text))
            RemoveUrlPassword(*text);
        else
            RemovePasswords(*text);
    }
}

// Appends a record for each expression that runs. False when one of them named no method.
bool RunExpressions(const IndicatorRule& rule, const ComplexMethods::Evaluation& evaluation,
                    std::vector<IndicatorResult>& records)
{
    bool valid = true;
    for (const IndicatorExpression& expression : rule.expressions) {
        if (evaluation.stop.IsRequested())
            break;
        const auto field = GetFieldValue(evaluation.page, evaluation.configuration, expression.field.id);
        if (!field) {
            Trace(Severity::Error, L"An indicator asks for field {}, which has no value", expression.field.id);
            break;
        }
        if (rule.kind == RuleKind::All && !records.empty() && !records.back().matched)
            break;
        if (expression.method.id == MethodId::Ignored || expression.method.id == MethodId::Ignored66)
            continue;

        IndicatorResult& record = records.emplace_back();
        if (const ComplexMethods::Method method = ComplexMethods::FindMethod(expression.method.id)) {
            ComplexMethods::Finding finding(record, records.size() == 1);
            method({evaluation, *field, expression.value}, finding);
        } else {
            valid = false;
        }
        StripPasswords(record, *field, expression.field.id, evaluation.page);
    }
    return valid;
}

} // namespace

void IndicatorsData::Evaluate(const Configuration& configuration, CPageAnalysisData& page, uint32_t stage,
                              std::vector<IndicatorResult>& results, Cancellation& stop) const
{
    if (stop.IsRequested()) {
        Trace(Severity::Error, L"Stage {} is not evaluated: the stop event is set or missing", stage);
        return;
    }

    const bool finished = Guarded([&] {
        const std::span<const Indicator> indicators = Indicators();
        const ComplexMethods::Evaluation evaluation{configuration, page, *this, results, stop};
        std::vector<IndicatorResult> records;
        for (size_t i = 0; i < std::min(indicators.size(), results.size()); ++i) {
            const IndicatorRule& rule = indicators[i].rule;
            if (rule.category.stage != stage || IsRetired(i, rule))
                continue;
            if (i == 0)
                ApplyTestSwitch();

            records.clear();
            const bool valid = RunExpressions(rule, evaluation, records);
            if (stop.IsRequested())
                return;
            results[i] = CombineRuleResults(records, rule.kind);
            results[i].valid = valid;
        }
    });

    if (!finished) {
        Trace(Severity::Error, L"The evaluation of stage {} ended with an exception", stage);
        ReportErrorEvent(kGeneralFailure);
        results.clear();
    }
}

IndicatorResult IndicatorsData::CombineRuleResults(std::span<IndicatorResult> records, RuleKind kind)
{
    bool matched = !records.empty() && records.front().matched;
    if (kind == RuleKind::All)
        matched = std::ranges::all_of(records, &IndicatorResult::matched);
    else if (kind == RuleKind::Any)
        matched = std::ranges::any_of(records, &IndicatorResult::matched);
    else if (kind == RuleKind::Not)
        matched = !records.empty() && !matched;

    IndicatorResult result = records.empty() ? IndicatorResult() : std::move(records.front());
    result.matched = matched;
    return result;
}

void IndicatorsData::ApplyTestSwitch() const
{
    const std::optional<uint32_t> value = ScoringSettings::ReadTestSwitch();
    if (!value)
        return;

    const auto action = static_cast<TestSwitch>(*value);
    if (action != TestSwitch::EmptyTheSet && action != TestSwitch::EmptyTheSetAndThrow) {
        Trace(Severity::Error, L"CauseException has the unknown value {}", action);
        return;
    }

    Trace(Severity::Information, L"CauseException is {}: the indicator set is emptied", action);
    m_withdrawn = true;
    if (action == TestSwitch::EmptyTheSetAndThrow)
        throw std::out_of_range("CauseException asks for an indicator of an empty set");
}

} // namespace hexpane
